/*
 * Loads a window's large and small icons for a dpi, hands them over by message and frees the pair
 * they replace.
 */
#include "WindowIcons.h"

#include "Dpi.h"

TWindowIcons::~TWindowIcons() {
  if (big_ != nullptr) ::DestroyIcon(big_);
  if (small_ != nullptr) ::DestroyIcon(small_);
}

void TWindowIcons::Give(HWND window, HINSTANCE instance, UINT dpi) {
  const auto load = [&](int width, int height) {
    // Without LR_SHARED each load makes a separate icon, so DestroyIcon has to free it.
    return static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                           SystemSize(width, dpi), SystemSize(height, dpi),
                                           LR_DEFAULTCOLOR));
  };
  HICON big = load(SM_CXICON, SM_CYICON);
  HICON small = load(SM_CXSMICON, SM_CYSMICON);
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (big_ != nullptr) ::DestroyIcon(big_);
  if (small_ != nullptr) ::DestroyIcon(small_);
  // Null after a failed load, which the next call and the destructor skip.
  big_ = big;
  small_ = small;
}
