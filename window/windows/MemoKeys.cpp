/*
 * Subclasses a multiline edit to change which keys it claims from the dialog keys.
 */
#include "MemoKeys.h"

#include <commctrl.h>

namespace {

LRESULT CALLBACK MemoKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          UINT_PTR subclass, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = ::DefSubclassProc(window, message, wParam, lParam);
    // DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are the same bit, so it must be cleared before Enter
    // sets it again.
    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      code |= DLGC_WANTMESSAGE;
    }
    return code;
  }
  // The subclass must come off before the window is gone.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, MemoKeys, subclass);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void GiveMemoTheFormsKeys(HWND memo) { ::SetWindowSubclass(memo, MemoKeys, 0, 0); }
