// The Win32 window in this process, on a serial device kept in memory: the
// form's places, fonts and icons at the screen's dpi and at a new one, the
// memo's scroll bars after the texts ticks write, and what one write costs.
// SATWATCHER_TEST_DPI, when set, is the dpi the window must find itself at
// (the suite runs once more with the prefix's screen at 144 dpi).

#include <gtest/gtest.h>
#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FakeSerialDevice.h"
#include "Fonts.h"
#include "Form2Window.h"
#include "ScopedVariable.h"
#include "Unit2Form.h"

namespace {

constexpr UINT kFormDpi = 96;

int Scaled(int pixels, UINT dpi) {
  return ::MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kFormDpi));
}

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

int SystemSizeAt(int metric, UINT dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  const FARPROC found =
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi");
  if (found != nullptr) {
    TGetSystemMetricsForDpi forDpi = nullptr;
    std::memcpy(&forDpi, &found, sizeof forDpi);
    return forDpi(metric, dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  const int system = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return ::MulDiv(::GetSystemMetrics(metric), static_cast<int>(dpi), system);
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
      EXPECT_EQ(rect.left, Scaled(control.Left, dpi));
      EXPECT_EQ(rect.top, Scaled(control.Top, dpi));
      if (!control.AutoSize) {
        EXPECT_EQ(rect.right - rect.left, Scaled(control.Width, dpi));
        EXPECT_EQ(rect.bottom - rect.top, Scaled(control.Height, dpi));
      }
      EXPECT_EQ(FontHeight(window), FontPixels(PointSize(control), dpi));
    }
    EXPECT_EQ(IconWidth(form->Handle, ICON_SMALL), SystemSizeAt(SM_CXSMICON, dpi));
    EXPECT_EQ(IconWidth(form->Handle, ICON_BIG), SystemSizeAt(SM_CXICON, dpi));
  }

  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::unique_ptr<TForm2Window> form = std::make_unique<TForm2Window>(
      ::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>());
};

// The form's fonts are 8 and 12 points: 11 and 16 pixels at 96 dpi.
TEST(Win32FormFonts, AreTheFormsPointsInPixels) {
  EXPECT_EQ(FontPixels(8, 96), 11);
  EXPECT_EQ(FontPixels(12, 96), 16);
  EXPECT_EQ(FontPixels(8, 144), 16);
  EXPECT_EQ(FontPixels(12, 144), 24);
}

TEST_F(Win32Form, PlacesEachControlInItsFontAtTheScreensDpi) {
  const UINT dpi = form->Dpi();
  if (const char* expected = std::getenv("SATWATCHER_TEST_DPI")) {
    EXPECT_EQ(dpi, static_cast<UINT>(std::atoi(expected))) << "the screen's dpi was not found";
  }
  // The outer size scaled, as far as the screen lets a window grow.
  RECT outer{};
  ::GetWindowRect(form->Handle, &outer);
  EXPECT_EQ(outer.right - outer.left,
            std::min(Scaled(kForm2Window.Width, dpi), ::GetSystemMetrics(SM_CXMAXTRACK)));
  EXPECT_EQ(outer.bottom - outer.top,
            std::min(Scaled(kForm2Window.Height, dpi), ::GetSystemMetrics(SM_CYMAXTRACK)));
  ExpectPlacedAt(dpi);
}

// Moved to a screen of another dpi, the window follows: places, fonts and
// icons at the new one.
TEST_F(Win32Form, FollowsTheScreenToAnotherDpi) {
  const UINT next = form->Dpi() == 144 ? 192 : 144;
  RECT suggested{100, 50, 100 + Scaled(kForm2Window.Width, next),
                 50 + Scaled(kForm2Window.Height, next)};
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

// An edit box takes the font for its new text once a write, not twice.
TEST_F(Win32Form, AWriteToAnEditAsksForItsFontOnce) {
  static int asked = 0;
  const auto counting = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR) -> LRESULT {
    if (message == WM_GETFONT) ++asked;
    return ::DefSubclassProc(window, message, wParam, lParam);
  };
  ::SetWindowTextW(form->Edit1, L"12134.5");
  ASSERT_TRUE(::SetWindowSubclass(form->Edit1, counting, 1, 0));
  asked = 0;
  form->Button1Click();  // empties Edit1
  ::RemoveWindowSubclass(form->Edit1, counting, 1);
  EXPECT_EQ(asked, 1);
}

}  // namespace
