// The Win32 window in this process, on a serial device kept in memory: the
// form's places, fonts and icons at the screen's dpi and at a new one, the
// memo's scroll bars after the texts ticks write, and what a new text in an
// edit box costs, written or typed.
// SATWATCHER_TEST_DPI, when set, is the dpi the window must find itself at
// (the suite runs once more with the prefix's screen at 144 dpi).

#include <gtest/gtest.h>
#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeSerialDevice.h"
#include "Form2Window.h"
#include "ScopedVariable.h"
#include "Unit2Form.h"

// The program's calls of CreateCompatibleDC go through this slot of its
// import table (MinGW-w64 names it so).
extern "C" HDC(WINAPI* __imp_CreateCompatibleDC)(HDC);

namespace {

// Where a length of the form, in pixels at 96 dpi, lands at `dpi`; the
// window rounds it to a whole pixel.
double AtDpi(int pixels, UINT dpi) { return pixels * static_cast<double>(dpi) / 96; }

std::string Name(const TFormControl& control) {
  std::string name;
  for (const wchar_t* c = control.Name; *c != L'\0'; ++c) name += static_cast<char>(*c);
  return name;
}

// The form's point size of a control: its own font's, or the window's.
int PointSize(const TFormControl& control) {
  return control.Font.Family != nullptr ? control.Font.PointSize : kForm2Window.Font.PointSize;
}

// The character height of the font a control draws its text in.
int FontHeight(HWND control) {
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  LOGFONTW described{};
  if (font == nullptr || ::GetObjectW(font, sizeof described, &described) == 0) return 0;
  return described.lfHeight < 0 ? -described.lfHeight : described.lfHeight;
}

// The width of one of the window's icons, or 0.
int IconWidth(HWND window, WPARAM which) {
  const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0));
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap{};
  ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

bool BarShown(HWND control, LONG bar) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  return ::GetScrollBarInfo(control, bar, &info) && (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
}

// Runs what the window has been sent until now.
void Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// The window, made as the program makes it, on a device kept in memory.
class Win32Form : public testing::Test {
 protected:
  TFakeSerialDevice& Device() {
    return static_cast<TFakeSerialDevice&>(form->MSComm1.SerialDevice());
  }

  void Tick() {
    form->Dispatch([this] { form->Timer1Timer(); });
  }

  // Each control at its place and in its font at `dpi`.
  void ExpectPlacedAt(UINT dpi) {
    for (const TFormControl& control : kForm2Controls) {
      SCOPED_TRACE(Name(control));
      const HWND window = ::GetDlgItem(form->Handle, control.Id);
      ASSERT_NE(window, nullptr);
      RECT rect{};
      ::GetWindowRect(window, &rect);
      ::MapWindowPoints(nullptr, form->Handle, reinterpret_cast<POINT*>(&rect), 2);
      EXPECT_NEAR(rect.left, AtDpi(control.Left, dpi), 0.5);
      EXPECT_NEAR(rect.top, AtDpi(control.Top, dpi), 0.5);
      if (!control.AutoSize) {
        EXPECT_NEAR(rect.right - rect.left, AtDpi(control.Width, dpi), 0.5);
        EXPECT_NEAR(rect.bottom - rect.top, AtDpi(control.Height, dpi), 0.5);
      }
      // Points are 72 to the inch.
      EXPECT_NEAR(FontHeight(window), PointSize(control) * static_cast<double>(dpi) / 72, 0.5);
    }
    // Windows' icons are 16 and 32 pixels at 96 dpi.
    EXPECT_NEAR(IconWidth(form->Handle, ICON_SMALL), AtDpi(16, dpi), 0.5);
    EXPECT_NEAR(IconWidth(form->Handle, ICON_BIG), AtDpi(32, dpi), 0.5);
  }

  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::unique_ptr<TForm2Window> form = std::make_unique<TForm2Window>(
      ::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>());
};

TEST_F(Win32Form, PlacesEachControlInItsFontAtTheScreensDpi) {
  const UINT dpi = form->Dpi();
  if (const char* expected = std::getenv("SATWATCHER_TEST_DPI")) {
    EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(expected))) << "the screen's dpi was not found";
  }
  // The outer size scaled, as far as the screen lets a window grow.
  RECT outer{};
  ::GetWindowRect(form->Handle, &outer);
  EXPECT_NEAR(outer.right - outer.left,
              std::min(AtDpi(kForm2Window.Width, dpi), 1.0 * ::GetSystemMetrics(SM_CXMAXTRACK)),
              0.5);
  EXPECT_NEAR(outer.bottom - outer.top,
              std::min(AtDpi(kForm2Window.Height, dpi), 1.0 * ::GetSystemMetrics(SM_CYMAXTRACK)),
              0.5);
  ExpectPlacedAt(dpi);
}

// Moved to a screen of another dpi, the window follows: places, fonts and
// icons at the new one.
TEST_F(Win32Form, FollowsTheScreenToAnotherDpi) {
  const UINT next = form->Dpi() == 144 ? 192 : 144;
  const auto scaled = [&](int pixels) { return static_cast<LONG>(AtDpi(pixels, next)); };
  RECT suggested{100, 50, 100 + scaled(kForm2Window.Width), 50 + scaled(kForm2Window.Height)};
  ::SendMessageW(form->Handle, WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(form->Dpi(), next);
  ExpectPlacedAt(next);
}

// The memo keeps both its scroll bars, as the form gives them, whatever the
// ticks write into it.
TEST_F(Win32Form, TheMemoKeepsItsScrollBarsAfterATickWrites) {
  EXPECT_TRUE(BarShown(form->Memo1, OBJID_HSCROLL));
  EXPECT_TRUE(BarShown(form->Memo1, OBJID_VSCROLL));
  for (const std::string& text :
       {std::string("$GPGSV,1\r\n"), std::string(900, 'x'), std::string()}) {
    Device().Line = text;
    Tick();
    Pump();
    EXPECT_TRUE(BarShown(form->Memo1, OBJID_HSCROLL)) << text.size();
    EXPECT_TRUE(BarShown(form->Memo1, OBJID_VSCROLL)) << text.size();
  }
}

// Counts the messages of one kind a control is sent while it lives.
class TMessageCount {
 public:
  TMessageCount(HWND control, UINT message) : control_(control), message_(message) {
    ::SetWindowSubclass(control_, Count, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~TMessageCount() { ::RemoveWindowSubclass(control_, Count, 1); }
  TMessageCount(const TMessageCount&) = delete;
  TMessageCount& operator=(const TMessageCount&) = delete;

  int Seen = 0;

 private:
  static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR self) {
    auto* count = reinterpret_cast<TMessageCount*>(self);
    if (message == count->message_) ++count->Seen;
    return ::DefSubclassProc(window, message, wParam, lParam);
  }

  HWND control_;
  UINT message_;
};

// Counts the memory DCs the program makes while it lives: the window makes
// one only to ask a font which characters it has.
class TFontQuestions {
 public:
  TFontQuestions() : real_(__imp_CreateCompatibleDC) {
    current_ = this;
    Swap(Made);
  }
  ~TFontQuestions() {
    Swap(real_);
    current_ = nullptr;
  }
  TFontQuestions(const TFontQuestions&) = delete;
  TFontQuestions& operator=(const TFontQuestions&) = delete;

  int Asked = 0;

 private:
  using TCreate = HDC(WINAPI*)(HDC);

  static HDC WINAPI Made(HDC dc) {
    ++current_->Asked;
    return current_->real_(dc);
  }
  static void Swap(TCreate create) {
    DWORD was = 0;
    ::VirtualProtect(&__imp_CreateCompatibleDC, sizeof create, PAGE_READWRITE, &was);
    __imp_CreateCompatibleDC = create;
    ::VirtualProtect(&__imp_CreateCompatibleDC, sizeof create, was, &was);
  }

  static inline TFontQuestions* current_ = nullptr;
  TCreate real_;
};

// Types `text` into `control`, a key at a time.
void Type(HWND control, std::wstring_view text) {
  for (const wchar_t c : text) ::SendMessageW(control, WM_CHAR, c, 0);
}

// A new text in an edit box takes its font once, whether the program wrote
// it or the user typed it, and a font is asked about a character only the
// first time it shows: the face for a text of characters seen before is no
// search.
TEST_F(Win32Form, ANewTextTakesItsFontOnceAndAsksAboutNewCharactersOnly) {
  ::SetWindowTextW(form->Edit1, L"");
  {
    const TMessageCount fonts(form->Edit1, WM_GETFONT);
    const TFontQuestions questions;
    Type(form->Edit1, L"QZ");  // characters no text of the form holds
    EXPECT_EQ(fonts.Seen, 2) << "once a key";
    EXPECT_GT(questions.Asked, 0);
  }
  {
    const TMessageCount fonts(form->Edit1, WM_GETFONT);
    const TFontQuestions questions;
    Type(form->Edit1, L"ZQ");
    EXPECT_EQ(fonts.Seen, 2);
    EXPECT_EQ(questions.Asked, 0) << "the font was asked about Q and Z before";
  }
  {
    const TMessageCount fonts(form->Edit1, WM_GETFONT);
    const TFontQuestions questions;
    form->Button1Click();  // empties Edit1
    EXPECT_EQ(fonts.Seen, 1) << "once a write, not twice";
    EXPECT_EQ(questions.Asked, 0);
  }
}

}  // namespace
