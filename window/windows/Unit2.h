#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TMSComm.h"

struct TFormControl;

// The program's one window, "Form2", made from the form Unit2.ui (read into
// Unit2Form.h at build time): the controls Label1 to Label11, Edit1, Edit2,
// Button1 to Button3 and Memo1, each a child window whose ID is given there,
// the serial control MSComm1 and the polling timer Timer1, a timer of the
// window. The window owns all of them.
class TForm2 {
 public:
  // Makes the window, hidden, and every control of the form, then runs
  // FormCreate. Throws when the window cannot be made.
  explicit TForm2(HINSTANCE instance);
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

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
  TMSComm MSComm1;

  // Sets up the serial port and switches polling off; run once by the
  // constructor, after every control exists and before the window is shown.
  void FormCreate();
  // One poll: shows what was received and the readings decoded from it.
  void Timer1Timer();
  // "接收": empties the longitude and latitude, then polls.
  void Button1Click();
  // "停止接收": stops polling; the port stays open and keeps receiving.
  void Button2Click();
  // "離開": closes the window, which ends the program.
  void Button3Click();

  // Shows the window for the first time as the program was started:
  // normal, maximised or minimised (WinMain's nCmdShow).
  void Show(int showCommand);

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
  void ShowText(HWND control, const std::wstring& text);
  void Timer1On();
  void Timer1Off();
  HWND& ControlNamed(std::wstring_view name);
  const TPlaced* PlacedOf(HWND window) const;

  // The screen's pixels per inch where the window is; the form is drawn at 96.
  UINT dpi_ = 96;
  bool timer1Enabled_ = false;
  // The fix colour, once a tick has given one; until then the window's text
  // colour.
  std::optional<COLORREF> fixColor_;
  HWND fixColorControl_ = nullptr;
  // The control that had the focus when the window last lost it.
  HWND focus_ = nullptr;
  // Whether the window is the program's main window yet: closing it ends the
  // message loop.
  bool made_ = false;
  std::vector<TPlaced> placed_;
};
