// satwatcher-any-receiver.exe: starts satwatcher.exe from the same folder
// with --any-receiver and the arguments it was given, for a start from
// Explorer or a shortcut. A program rather than a batch file, so that no
// console window flashes up on the way.

#include <windows.h>

#include <string>

#include "ErrorDisplay.h"
#include "WideText.h"

// The parameters keep the names <windows.h> declares them with; lpCmdLine is
// the command line after this program's own name, as it was given.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR lpCmdLine, int nShowCmd) {
  std::wstring program = ProgramFile();
  program.replace(program.find_last_of(L"\\/") + 1, std::wstring::npos, L"satwatcher.exe");
  std::wstring commandLine = L"\"" + program + L"\" --any-receiver";
  if (lpCmdLine != nullptr && *lpCmdLine != L'\0') commandLine += L" " + std::wstring(lpCmdLine);

  // Shown as this program was asked to be: a shortcut's "Run: Maximized".
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(nShowCmd);
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED, nullptr, nullptr, &startup, &process) == 0) {
    const DWORD error = ::GetLastError();
    ShowBox(nullptr, L"Cannot start " + program + L": " + OwnText(SystemErrorText(error)) + L".");
    return 1;
  }
  // Started from Explorer, this program may bring a window to the front;
  // the window it starts takes that over before it shows.
  ::AllowSetForegroundWindow(process.dwProcessId);
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return 0;
}
