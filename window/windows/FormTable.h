#pragma once

// The form as the Win32 window is built from it: one record for the window
// and one per control. Unit2Form.h, written from Unit2.ui at build time by
// tools/read-form --win32, fills them in (kForm2Window, kForm2Controls).

enum class TControlClass { Label, Edit, Button, Memo };

enum class TAlignment { Left, Center, Right };

struct TFormFont {
  // The family as the form names it ("新細明體"); null in a control that
  // takes the window's font.
  const wchar_t* Family;
  int PointSize;
};

struct TFormWindow {
  // The window class the form stands for ("TForm2") and the window's name.
  const wchar_t* ClassName;
  const wchar_t* Name;
  // Place on the screen and outer size, frame included, in pixels at 96 dpi.
  int Left;
  int Top;
  int Width;
  int Height;
  const wchar_t* Caption;
  TFormFont Font;
};

struct TFormControl {
  // The control's ID in the window (GetDlgItem), from its place in the form.
  int Id;
  TControlClass Class;
  const wchar_t* Name;
  // Place in the window's client area and size, in pixels at 96 dpi.
  int Left;
  int Top;
  int Width;
  int Height;
  const wchar_t* Caption;
  TFormFont Font;
  TAlignment Alignment;
  // A label that fits itself to its text.
  bool AutoSize;
  // Place in the tab order; -1 for a control that takes no focus.
  int TabOrder;
  // The control a label names; null when it names none.
  const wchar_t* Buddy;
  // A memo's scroll bars and word wrap.
  bool HorizontalScrollBar;
  bool VerticalScrollBar;
  bool WordWrap;
  // What a screen reader calls it and says of it when no caption names it;
  // null when the form gives nothing.
  const wchar_t* AccessibleName;
  const wchar_t* AccessibleDescription;
};
