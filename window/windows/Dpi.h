#pragma once

// The screen's pixels per inch where a window is, and the form's places and
// the system's sizes at it.

#include <windows.h>

inline constexpr UINT kFormDpi = 96;

// A place or size of the form, in pixels at `dpi`.
int Scaled(int pixels, UINT dpi);

// The screen's pixels per inch where `window` is: the window's own on
// Windows 10, its monitor's on 8.1, the system's before.
UINT DpiOf(HWND window);

// A system size (SM_CXICON, ...) at `dpi`.
int SystemSize(int metric, UINT dpi);
