#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "WindowIcons.h"

struct TFormControl;

// A window made from the form Unit2.ui (read into Unit2Form.h at build time)
// and drawn and worked as on the form platform: the controls Label1 to
// Label11, Edit1, Edit2, Button1 to Button3 and Memo1, each a child window
// whose ID is given there, at its place and in its font at the screen's dpi,
// the labels under the controls that have a window, and the dialog manager's
// keyboard. What the controls do is for a class built on it (Form2Window.h);
// on its own it is the form with no logic, as the start-up bench measures.
class TWin32Form {
 public:
  // Makes the window, hidden at its stored place, and every control of the
  // form. Throws when it cannot be made.
  explicit TWin32Form(HINSTANCE instance);
  virtual ~TWin32Form();
  TWin32Form(const TWin32Form&) = delete;
  TWin32Form& operator=(const TWin32Form&) = delete;

  // The window; null once it is destroyed.
  HWND Handle = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND Label6 = nullptr;
  HWND Label7 = nullptr;
  HWND Label8 = nullptr;
  HWND Label9 = nullptr;
  HWND Label10 = nullptr;
  HWND Label11 = nullptr;
  HWND Edit1 = nullptr;
  HWND Edit2 = nullptr;
  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  HWND Memo1 = nullptr;

  // Shows the window for the first time as the program was started:
  // normal, maximised or minimised (WinMain's nCmdShow).
  void Show(int showCommand);

  HWND ControlNamed(std::wstring_view name);

  // The screen's pixels per inch where the window is; the form is drawn at 96.
  UINT Dpi() const { return dpi_; }

 protected:
  // Once the class built on this one is made: the window is the program's
  // main window from now on, and closing it ends the message loop.
  void Made() { made_ = true; }

  // Shows `text` in a control, in the face that draws it.
  void Write(HWND control, const std::wstring& text);
  // Draws a label's text in `colour` from now on.
  void SetTextColor(HWND control, COLORREF colour);
  // A label that fits itself to its text grows no wider than `width` nor
  // taller than `height` (pixels at 96 dpi) from now on: its text is cut
  // there.
  void LimitSize(HWND label, int width, int height);
  // The controls were placed anew at a new dpi of the screen's, Dpi().
  virtual void OnPlaced() {}

  // A message the form itself has no use for: true when it was handled, with
  // what the window procedure returns in `result`.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // A button of the form was clicked (with the mouse, Enter or Space).
  virtual void OnClick(HWND button);
  // Runs work of the window's own that can fail, outside any handler (a
  // font for typed text, the places at a new dpi), so that no failure
  // crosses the system's frames: here a failure leaves the window as it
  // was; the class built on this one shows it.
  virtual void Guarded(const std::function<void()>& work) noexcept;

 private:
  // A control of the form and the child window made for it.
  struct TPlaced {
    const TFormControl* Form;
    HWND Window;
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls(HINSTANCE instance);
  void Place();
  void ApplyFont(const TPlaced& control);
  HWND& Member(std::wstring_view name);
  const TPlaced* PlacedOf(HWND window) const;

  HINSTANCE instance_;
  UINT dpi_ = 96;
  // The text colour of a label that was given one (the fix state); the
  // others draw in the window's text colour.
  std::map<HWND, COLORREF> textColors_;
  // The most a label that fits its text may take, at 96 dpi.
  std::map<HWND, SIZE> limits_;
  TWindowIcons icons_;
  bool made_ = false;
  std::vector<TPlaced> placed_;
};
