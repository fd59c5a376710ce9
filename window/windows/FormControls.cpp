#include "FormControls.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Unit2Form.h"

std::vector<const TFormControl*> CreationOrder() {
  std::vector<const TFormControl*> focusable;
  std::vector<const TFormControl*> under;
  const auto namesFocusable = [](const TFormControl& label) {
    return label.Buddy != nullptr &&
           std::any_of(std::begin(kForm2Controls), std::end(kForm2Controls),
                       [&](const TFormControl& other) {
                         return other.TabOrder >= 0 && std::wcscmp(other.Name, label.Buddy) == 0;
                       });
  };
  for (const TFormControl& control : kForm2Controls) {
    if (control.TabOrder >= 0) {
      focusable.push_back(&control);
    } else if (!namesFocusable(control)) {
      under.push_back(&control);
    }
  }
  std::stable_sort(
      focusable.begin(), focusable.end(),
      [](const TFormControl* a, const TFormControl* b) { return a->TabOrder < b->TabOrder; });
  std::vector<const TFormControl*> order;
  for (const TFormControl* control : focusable) {
    for (const TFormControl& label : kForm2Controls) {
      if (label.Buddy != nullptr && std::wcscmp(label.Buddy, control->Name) == 0) {
        order.push_back(&label);
      }
    }
    order.push_back(control);
  }
  order.insert(order.end(), under.begin(), under.end());
  return order;
}

TWindowKind KindOf(const TFormControl& control) {
  // Each draws only where no control above it lies.
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  switch (control.Class) {
    case TControlClass::Label: {
      // A label breaks lines only where its text does, and shows '&' as it is.
      DWORD align = SS_LEFTNOWORDWRAP;
      if (control.Alignment == TAlignment::Center) align = SS_CENTER;
      if (control.Alignment == TAlignment::Right) align = SS_RIGHT;
      return {L"STATIC", child | SS_NOPREFIX | align, 0};
    }
    case TControlClass::Edit:
      return {L"EDIT", child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case TControlClass::Button:
      return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case TControlClass::Memo: {
      DWORD style = child | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
      // Without ES_AUTOHSCROLL the memo wraps its lines at its right edge. An
      // edit made with WS_HSCROLL scrolls sideways instead of wrapping, so a
      // wrapping memo gets its horizontal bar after it is made (ShowMemoBars).
      if (!control.WordWrap) style |= ES_AUTOHSCROLL;
      if (control.HorizontalScrollBar && !control.WordWrap) style |= WS_HSCROLL;
      if (control.VerticalScrollBar) style |= WS_VSCROLL;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
  }
  return {L"STATIC", child, 0};
}

void ShowMemoBars(const TFormControl& control, HWND window) {
  if (control.Class != TControlClass::Memo || !control.HorizontalScrollBar || !control.WordWrap) {
    return;
  }
  ::ShowScrollBar(window, SB_HORZ, TRUE);
  ::EnableScrollBar(window, SB_HORZ, ESB_DISABLE_BOTH);
}

const TFormFont& FontOfControl(const TFormControl& control) {
  return control.Font.Family != nullptr ? control.Font : kForm2Window.Font;
}
