// bare_form.exe: the program's window with no logic, for bench/windows to
// hold satwatcher.exe to. The same form as TWin32Form makes it (the window,
// its controls at their places, their fonts and icons at the screen's dpi,
// the dialog keyboard) with the same resources, shown and run as WinMain
// does; without what TForm2Window adds: no COM apartment or screen-reader
// names, no serial port opened, no timer. What is left of satwatcher.exe's
// start-up and memory over this is the cost of its logic.

#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>

#include "Win32Form.h"

// The parameters keep the names <windows.h> declares them with.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  // The controls' classes as the program has them (Common Controls 6, from
  // the manifest).
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  // The form's window on its own does not end the message loop when it
  // closes; the program's window is told it is the main window once made,
  // and so is this one.
  struct TBareForm : TWin32Form {
    explicit TBareForm(HINSTANCE instance) : TWin32Form(instance) { Made(); }
  };

  try {
    TBareForm form(hInstance);
    form.Show(nShowCmd);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (form.Handle != nullptr && ::IsDialogMessageW(form.Handle, &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
  } catch (...) {
    return 1;
  }
}
