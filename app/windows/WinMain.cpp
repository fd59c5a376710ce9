// The program entry on Windows: the command line read, then the form's
// window made and run by the start-up every program of the window shares
// (StartUp.h).

#include <windows.h>
// These build on <windows.h>.
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ErrorDisplay.h"
#include "Form2Window.h"
#include "StartUp.h"
#include "WideText.h"

namespace {

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Text(words[i]));
  if (words != nullptr) ::LocalFree(words);
  return arguments;
}

}  // namespace

// The parameters keep the names <windows.h> declares them with.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  TCommandLine line = ParseCommandLine(Arguments());
  // No console to write to: both come in a box.
  if (line.Help) {
    ::MessageBoxW(nullptr, OwnText(Usage()).c_str(), ApplicationTitle().c_str(),
                  MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!line.Error.empty()) {
    ShowBox(nullptr, OwnText(RefusedText(line.Error)));
    return 2;
  }
  // A device's name is in the ANSI code page, as the environment gives it.
  line.Options.Port = NarrowText(CP_ACP, OwnText(line.Options.Port));
  return RunApplication(nShowCmd, [hInstance, &line] {
    return std::make_unique<TForm2Window>(hInstance, nullptr, line.Options);
  });
}
