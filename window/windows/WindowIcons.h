#pragma once

#include <windows.h>

// The program's icon on a window, in the sizes the window's frame and the
// task bar ask for at its dpi. The icons are this object's to free, after the
// window that shows them is gone.
class TWindowIcons {
 public:
  TWindowIcons() = default;
  ~TWindowIcons();
  TWindowIcons(const TWindowIcons&) = delete;
  TWindowIcons& operator=(const TWindowIcons&) = delete;

  // Gives `window` the icon MAINICON of `instance` at `dpi`; the old ones go
  // once the new ones are in.
  void Give(HWND window, HINSTANCE instance, UINT dpi);

 private:
  HICON big_ = nullptr;
  HICON small_ = nullptr;
};
