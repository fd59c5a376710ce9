// bare_window.exe: the least a Win32 program can show, one window with one
// Chinese static, for comparisons with satwatcher.exe: what Wine draws for a
// face named but not there (empty boxes, for the end-to-end tests to tell
// from real characters), and what a window costs on its own (bench/windows).
//
//   bare_window.exe [FACE]   the static's text in FACE at 16 px; the
//                            system's GUI font when no face is named

#include <windows.h>

namespace {

constexpr wchar_t kText[] = L"\u5B9A\u4F4D\u72C0\u614B";  // 定位狀態

HFONT font = nullptr;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The parameters keep the names <windows.h> declares them with.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int nShowCmd) {
  const wchar_t* face = __argc > 1 ? __wargv[1] : nullptr;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = hInstance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BareWindow";
  ::RegisterClassExW(&windowClass);
  HWND window = ::CreateWindowExW(0, L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, 100, 100,
                                  300, 120, nullptr, nullptr, hInstance, nullptr);
  HWND label = ::CreateWindowExW(0, L"STATIC", kText, WS_CHILD | WS_VISIBLE, 20, 20, 200, 24,
                                 window, reinterpret_cast<HMENU>(100), hInstance, nullptr);
  if (face != nullptr && *face != L'\0') {
    font = ::CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face);
  } else {
    font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::ShowWindow(window, nShowCmd);
  ::UpdateWindow(window);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
