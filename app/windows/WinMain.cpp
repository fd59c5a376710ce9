// The program entry on Windows: the window made, shown as the program was
// started, and the message loop run until it closes. A failure while the
// window is made ends the program with the last-resort report.

#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <memory>

#include "ApplicationError.h"
#include "Form2Window.h"

// The parameters keep the names <windows.h> declares them with.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  // The window's thread is a single-threaded apartment, for the system's
  // accessibility objects; it stays one until the program ends.
  const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  std::unique_ptr<TForm2Window> form;
  try {
    form = std::make_unique<TForm2Window>(hInstance);
  } catch (...) {
    ShowApplicationError(std::current_exception(), LastThrowSite());
    if (SUCCEEDED(apartment)) ::CoUninitialize();
    return 1;
  }
  form->Show(nShowCmd);

  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and the arrow keys move the focus through the form's controls.
    if (form->Handle != nullptr && ::IsDialogMessageW(form->Handle, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  form.reset();
  if (SUCCEEDED(apartment)) ::CoUninitialize();
  return static_cast<int>(message.wParam);
}
