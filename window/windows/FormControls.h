#pragma once

// What system window each control of the form is made as, and in which
// order.

#include <windows.h>

#include <vector>

#include "FormTable.h"

// The order the controls are made in, which is their z-order, the first on
// top. The dialog keys move the focus in z-order, so the controls that take
// it come in the form's tab order. A screen reader names an edit after the
// label just before it in z-order, so each label naming such a control comes
// just before it (none of those overlaps another control). The other labels
// come last: on the form a label is drawn under every control that has a
// window, and one that grows with its text (the remainder) must not draw
// over the memo.
std::vector<const TFormControl*> CreationOrder();

// The system's control class and styles for a control of the form.
struct TWindowKind {
  const wchar_t* ClassName;
  DWORD Style;
  DWORD ExStyle;
};

TWindowKind KindOf(const TFormControl& control);

// A wrapping memo's horizontal scroll bar, which the form shows all the
// time: there, with nothing to scroll. The edit hides a bar it has no use
// for whenever its text changes, so this follows every write.
void ShowMemoBars(const TFormControl& control, HWND window);

// The form's font for a control: its own, or the window's.
const TFormFont& FontOfControl(const TFormControl& control);
