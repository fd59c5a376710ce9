// The program entry on Windows: the form's window, made and run by the
// start-up every program of the window shares (StartUp.h).

#include <windows.h>

#include <memory>

#include "Form2Window.h"
#include "StartUp.h"

// The parameters keep the names <windows.h> declares them with.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  return RunApplication(nShowCmd,
                        [hInstance] { return std::make_unique<TForm2Window>(hInstance); });
}
