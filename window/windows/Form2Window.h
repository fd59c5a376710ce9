#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Unit2.h"

struct TFormControl;

// Form2 on Win32, made from the form Unit2.ui (read into Unit2Form.h at build
// time): the controls Label1 to Label11, Edit1, Edit2, Button1 to Button3 and
// Memo1, each a child window whose ID is given there, and Timer1, a timer of
// the window; TForm2's handlers do the rest. The window owns all of them.
class TForm2Window : public TForm2 {
 public:
  // Makes the window, hidden, and every control of the form, with the serial
  // control reading through `device` (the Win32 device when none is given),
  // then runs FormCreate. Throws when the window cannot be made.
  explicit TForm2Window(HINSTANCE instance, std::unique_ptr<TSerialDevice> device = nullptr);
  ~TForm2Window() override;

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

 protected:
  void ShowText(std::string_view control, std::string_view text, TText kind) override;
  void SetTextColor(std::string_view control, const TColor& colour) override;
  [[nodiscard]] bool Timer1Enabled() const override;
  void SetTimer1Enabled(bool enabled) override;
  void CloseWindow() override;
  void ShowErrorBox(const std::string& text, TText kind) override;

 private:
  // A control of the form and the child window made for it.
  struct TPlaced {
    const TFormControl* Form;
    HWND Window;
  };

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls(HINSTANCE instance);
  void NameWithoutCaption();
  void Place();
  void ApplyFont(const TPlaced& control);
  void Write(HWND control, const std::wstring& text);
  void Timer1On();
  void Timer1Off();
  HWND& ControlNamed(std::wstring_view name);
  const TPlaced* PlacedOf(HWND window) const;

  // The screen's pixels per inch where the window is; the form is drawn at 96.
  UINT dpi_ = 96;
  bool timer1Enabled_ = false;
  // The text colour of a control that was given one (the fix state); the
  // others draw in the window's text colour.
  std::map<HWND, COLORREF> textColors_;
  // Whether the window is the program's main window yet: closing it ends the
  // message loop.
  bool made_ = false;
  std::vector<TPlaced> placed_;
};
