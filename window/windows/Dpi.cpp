/*
 * Finds the pixels per inch at a window by trying the newest system function first and older ones
 * after it, and scales sizes from the form's 96 dpi. Newer functions are looked up by name at run
 * time, once each, and kept in static locals, so the program still starts on a Windows without
 * them.
 */
#include "Dpi.h"

#include <cstring>

namespace {

// A function of a system DLL that older Windows lack; null there.
template <class TFunction>
TFunction SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = ::GetModuleHandleW(dll);
  // A library loaded here is never freed, since callers keep the function pointer for good.
  if (module == nullptr) module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  const FARPROC found = ::GetProcAddress(module, name);
  TFunction function = nullptr;
  static_assert(sizeof function == sizeof found);
  std::memcpy(&function, &found, sizeof function);
  return function;
}

// The system's pixels per inch, which Windows before 8.1 have for every
// screen.
UINT SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kFormDpi;
}

}  // namespace

int Scaled(int pixels, UINT dpi) {
  // MulDiv rounds to the nearest pixel: 11 at 120 dpi is 13.75, so 14.
  return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kFormDpi));
}

UINT DpiOf(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      SystemFunction<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    // Zero is the function's failure value, so the monitor is asked next.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  // MDT_EFFECTIVE_DPI, from shcore.dll on Windows 8.1.
  using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor =
      SystemFunction<TGetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
  if (getDpiForMonitor != nullptr) {
    UINT x = 0;
    UINT y = 0;
    if (SUCCEEDED(
            getDpiForMonitor(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) &&
        y != 0) {
      return y;
    }
  }
  return SystemDpi();
}

int SystemSize(int metric, UINT dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi =
      SystemFunction<TGetSystemMetricsForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(metric, dpi);
  // GetSystemMetrics answers at the system's dpi, so that is the divisor: 32 pixels at 96 become
  // 48 at 144.
  return ::MulDiv(::GetSystemMetrics(metric), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}
