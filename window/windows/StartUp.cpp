#include "StartUp.h"

#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>
#include <objbase.h>

#include "ApplicationError.h"
#include "MainWindow.h"

int RunApplication(int showCommand,
                   const std::function<std::unique_ptr<TForm2Window>()>& createMainWindow) {
  // The window's thread is a single-threaded apartment, for the system's
  // accessibility objects; it stays one until the program ends.
  const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  std::unique_ptr<TForm2Window> form =
      MainWindowOrLastResort(createMainWindow, LastThrowSite, ShowApplicationError);
  if (!form) {
    if (SUCCEEDED(apartment)) ::CoUninitialize();
    return 1;
  }
  form->Show(showCommand);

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
