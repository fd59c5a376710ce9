// The sky panel of the window for any receiver, in this process on a serial
// device kept in memory, shown a view made by hand: the table read back as a
// screen reader reads a list view, the places of every child window (nothing
// overlaps, Label3 stays in its area, the form's controls keep theirs), the
// drawings' colours and where they fall, a view shown twice changing
// nothing, the drawings painted from their images as a fresh panel paints
// them, and the table named for a screen reader and reached by Tab. Run at
// the screen's dpi and, with the suite, at 144.

#include <gtest/gtest.h>
#include <windows.h>
// These build on <windows.h>.
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CompassInk.h"
#include "FakeSerialDevice.h"
#include "Form2Window.h"
#include "ScopedVariable.h"
#include "SkyLayout.h"
#include "SkyPanel.h"
#include "Unit2Form.h"
#include "WideText.h"

namespace {

// The window, with what the form's handlers write into a control open to
// the test.
class TSkyWindow : public TForm2Window {
 public:
  using TForm2Window::ShowText;
  using TForm2Window::TForm2Window;
};

TReadingOptions AnyReceiver() {
  TReadingOptions options;
  options.AnyReceiver = true;
  options.Speed = 9600;
  return options;
}

TSkyMark Mark(std::string label, double x, double y, double bar, TSkyState state) {
  TSkyMark mark;
  mark.Label = std::move(label);
  mark.X = x;
  mark.Y = y;
  mark.Bar = bar;
  mark.State = state;
  return mark;
}

// A used GPS satellite due north, a tracked Galileo one due east, and a
// GLONASS one not tracked, south-west.
TSkyView HandMadeView() {
  TSkyView view;
  view.Values = {"52.3 公尺",           "1.9 公里/時", "87.5°",          "3D",
                 "P 1.8  H 1.0  V 1.5", "41 秒",       "3 顆，使用 1 顆"};
  view.Rows = {
      TSkyRow{{"GPS", "12", "L1 C/A", "51", "0", "42", "✓"}},
      TSkyRow{{"GLONASS", "65", "", "20", "225", "", ""}},
      TSkyRow{{"Galileo", "05", "L1-BC", "45", "90", "30", ""}},
  };
  view.Marks = {Mark("G12", 0, -0.5, 0.84, TSkyState::Used),
                Mark("R65", -0.4, 0.4, 0, TSkyState::NotTracked),
                Mark("E05", 0.5, 0, 0.6, TSkyState::Tracked)};
  return view;
}

std::string Utf8(const wchar_t* text) { return Utf8Text(text); }

std::string ItemText(HWND table, int item, int column) {
  std::array<wchar_t, 256> text{};
  LVITEMW described{};
  described.iSubItem = column;
  described.pszText = text.data();
  described.cchTextMax = static_cast<int>(text.size());
  ::SendMessageW(table, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&described));
  return Utf8(text.data());
}

// The list view's rows, read back cell by cell.
std::vector<TSkyRow> RowsShown(HWND table) {
  std::vector<TSkyRow> rows;
  const auto count = static_cast<int>(::SendMessageW(table, LVM_GETITEMCOUNT, 0, 0));
  for (int item = 0; item < count; ++item) {
    TSkyRow row;
    for (int column = 0; column < 7; ++column) {
      row.Cells[static_cast<std::size_t>(column)] = ItemText(table, item, column);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string WindowText(HWND window) {
  std::array<wchar_t, 512> text{};
  ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return Utf8(text.data());
}

// A child window's place in its parent's client area.
RECT PlaceOf(HWND child) {
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

RECT Scaled(const TSkyRect& place, UINT dpi) {
  const auto at = [dpi](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); };
  return {at(place.Left), at(place.Top), at(place.Right()), at(place.Bottom())};
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& rect) {
  return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-(" +
         std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

// Counts the messages of some kinds a window is sent while this lives.
class TSent {
 public:
  TSent(HWND window, std::vector<UINT> messages) : window_(window), messages_(std::move(messages)) {
    ::SetWindowSubclass(window_, Count, 2, reinterpret_cast<DWORD_PTR>(this));
  }
  ~TSent() { ::RemoveWindowSubclass(window_, Count, 2); }
  TSent(const TSent&) = delete;
  TSent& operator=(const TSent&) = delete;

  int Seen = 0;

 private:
  static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR self) {
    auto* sent = reinterpret_cast<TSent*>(self);
    for (const UINT counted : sent->messages_) {
      if (message == counted) ++sent->Seen;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
  }

  HWND window_;
  std::vector<UINT> messages_;
};

// What a drawing shows, captured through WM_PRINTCLIENT.
class TPicture {
 public:
  explicit TPicture(HWND drawing) {
    RECT area{};
    ::GetClientRect(drawing, &area);
    Width = area.right;
    Height = area.bottom;
    const HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, Width, Height);
    ::ReleaseDC(nullptr, screen);
    old_ = ::SelectObject(dc_, bitmap_);
    ::SendMessageW(drawing, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~TPicture() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The bounds of the pixels of exactly `colour`; empty when there is none.
  [[nodiscard]] RECT BoundsOf(COLORREF colour) const {
    RECT bounds{Width, Height, 0, 0};
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        if (::GetPixel(dc_, x, y) != colour) continue;
        bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                  std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)};
      }
    }
    return bounds.right > bounds.left ? bounds : RECT{};
  }
  [[nodiscard]] COLORREF At(int x, int y) const { return ::GetPixel(dc_, x, y); }

  int Width = 0;
  int Height = 0;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

constexpr COLORREF kClGreen = RGB(0, 128, 0);
constexpr COLORREF kTracked = RGB(0, 90, 200);
constexpr COLORREF kNotTracked = RGB(100, 100, 120);
constexpr COLORREF kPaper = RGB(255, 255, 255);

class SkyPanel : public testing::Test {
 protected:
  const TWin32SkyPanel& Panel() { return *form->Sky(); }

  TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  std::unique_ptr<TSkyWindow> form = std::make_unique<TSkyWindow>(
      ::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>(), AnyReceiver());
};

TEST_F(SkyPanel, TheTableReadsAsAListViewWithItsHeadersAndRows) {
  const HWND table = Panel().Table;
  std::array<wchar_t, 64> className{};
  ::GetClassNameW(table, className.data(), static_cast<int>(className.size()));
  EXPECT_EQ(std::wstring(className.data()), WC_LISTVIEWW);
  EXPECT_EQ(::GetWindowLongPtrW(table, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
  for (int column = 0; column < 7; ++column) {
    std::array<wchar_t, 64> header{};
    LVCOLUMNW described{};
    described.mask = LVCF_TEXT;
    described.pszText = header.data();
    described.cchTextMax = static_cast<int>(header.size());
    ASSERT_TRUE(
        ::SendMessageW(table, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&described)));
    EXPECT_EQ(Utf8(header.data()), kSkyColumns[static_cast<std::size_t>(column)]);
  }

  // Views one after another: rows come, change, go.
  TSkyView grown = HandMadeView();
  grown.Rows.push_back(TSkyRow{{"北斗", "11", "B1I", "33", "300", "28", ""}});
  TSkyView changed = grown;
  changed.Rows[1].Cells[5] = "19";
  changed.Rows[0].Cells[6] = "";
  TSkyView shrunk = changed;
  shrunk.Rows.resize(1);
  const std::pair<const char*, TSkyView> views[]{{"first", HandMadeView()},
                                                 {"grown", grown},
                                                 {"changed", changed},
                                                 {"shrunk", shrunk},
                                                 {"empty", TSkyView{}}};
  for (const auto& [name, view] : views) {
    SCOPED_TRACE(name);
    form->ShowSky(view);
    EXPECT_EQ(RowsShown(table), view.Rows);
    for (std::size_t row = 0; row < view.Values.size(); ++row) {
      EXPECT_EQ(WindowText(Panel().Values[row]), view.Values[row]) << kSkyCaptions[row];
      EXPECT_EQ(WindowText(Panel().Captions[row]), kSkyCaptions[row]);
    }
  }
}

// Each child window of the window at its place: the form's controls where
// the form puts them, the panel beside them with no window over another,
// Label3 cut to its area however long its text, and the whole within the
// window, which fits a 1366×768 screen at 96 dpi.
TEST_F(SkyPanel, NothingOverlapsAndTheFormKeepsItsPlaces) {
  form->ShowSky(HandMadeView());
  std::string remainder;
  for (int line = 0; line < 30; ++line) {
    remainder += "$GPTXT,01,01,02,A LONG LINE THE READING DID NOT USE AT ALL " +
                 std::to_string(line) + "*00\r\n";
  }
  form->ShowText("Label3", remainder, TForm2::TText::Received);
  const UINT dpi = form->Dpi();

  RECT outer{};
  ::GetWindowRect(form->Handle, &outer);
  EXPECT_EQ(outer.right - outer.left, ::MulDiv(kSkyWindowWidth, static_cast<int>(dpi), 96));
  EXPECT_LE(outer.right - outer.left, ::MulDiv(1366, static_cast<int>(dpi), 96));
  EXPECT_LE(outer.bottom - outer.top, ::MulDiv(768, static_cast<int>(dpi), 96));
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoW(::MonitorFromWindow(form->Handle, MONITOR_DEFAULTTONEAREST), &screen);
  EXPECT_TRUE(Inside(outer, screen.rcWork))
      << Describe(outer) << " off " << Describe(screen.rcWork);
  RECT client{};
  ::GetClientRect(form->Handle, &client);

  for (const TFormControl& control : kForm2Controls) {
    if (control.AutoSize) continue;
    SCOPED_TRACE(Utf8(control.Name));
    const TSkyRect stored{control.Left, control.Top, control.Width, control.Height};
    const RECT place = PlaceOf(::GetDlgItem(form->Handle, control.Id));
    EXPECT_EQ(Describe(place), Describe(Scaled(stored, dpi)));
  }
  const RECT label3 = PlaceOf(form->Label3);
  EXPECT_TRUE(Inside(label3, Scaled(kLabel3Area, dpi))) << Describe(label3);
  EXPECT_EQ(label3.left, Scaled(kLabel3Area, dpi).left);
  EXPECT_EQ(label3.top, Scaled(kLabel3Area, dpi).top);

  std::vector<HWND> panel{Panel().Table, Panel().Plot, Panel().Bars};
  panel.insert(panel.end(), Panel().Captions.begin(), Panel().Captions.end());
  panel.insert(panel.end(), Panel().Values.begin(), Panel().Values.end());
  std::vector<HWND> every = panel;
  for (const TFormControl& control : kForm2Controls) {
    every.push_back(::GetDlgItem(form->Handle, control.Id));
  }
  for (const HWND one : panel) {
    const RECT place = PlaceOf(one);
    EXPECT_TRUE(Inside(place, client)) << ::GetDlgCtrlID(one) << " at " << Describe(place);
    for (const HWND other : every) {
      if (other == one) continue;
      RECT both{};
      const RECT otherPlace = PlaceOf(other);
      EXPECT_FALSE(::IntersectRect(&both, &place, &otherPlace))
          << ::GetDlgCtrlID(one) << " at " << Describe(place) << " and " << ::GetDlgCtrlID(other)
          << " at " << Describe(otherPlace);
    }
  }
}

// Moved to a screen of another dpi, the panel follows the form.
TEST_F(SkyPanel, FollowsTheWindowToAnotherDpi) {
  const UINT next = form->Dpi() == 144 ? 192 : 144;
  const int width = ::MulDiv(kSkyWindowWidth, static_cast<int>(next), 96);
  RECT suggested{0, 0, width, ::MulDiv(kFormHeight, static_cast<int>(next), 96)};
  ::SendMessageW(form->Handle, WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(Describe(PlaceOf(Panel().Table)), Describe(Scaled(kSkyTableRect, next)));
  EXPECT_EQ(Describe(PlaceOf(Panel().Plot)), Describe(Scaled(kSkyPlotRect, next)));
  EXPECT_EQ(Describe(PlaceOf(Panel().Bars)), Describe(Scaled(kSkyBarsRect, next)));
  EXPECT_EQ(Describe(PlaceOf(Panel().Values[6])), Describe(Scaled(SkyValueRect(6), next)));
}

// North up: the used satellite, due north, is a clGreen dot above the
// middle; the tracked one, due east, a dot of another colour right of it;
// the one not tracked, south-west, an outline with paper inside. Its bar is
// an outline too, and the used one's bar is the taller of the filled two.
TEST_F(SkyPanel, DrawsTheMarksByStateWithNorthUp) {
  form->ShowSky(HandMadeView());
  {
    const TPicture plot(Panel().Plot);
    const int middleX = plot.Width / 2;
    const int middleY = plot.Height / 2;
    const RECT used = plot.BoundsOf(kClGreen);
    EXPECT_LT(used.bottom, middleY) << Describe(used);
    EXPECT_LE(used.left, middleX);
    EXPECT_GE(used.right, middleX);
    const RECT tracked = plot.BoundsOf(kTracked);
    EXPECT_GT(tracked.left, middleX) << Describe(tracked);
    EXPECT_LE(tracked.top, middleY);
    EXPECT_GE(tracked.bottom, middleY);
    const RECT outline = plot.BoundsOf(kNotTracked);
    ASSERT_GT(outline.right, outline.left) << "no outline drawn";
    EXPECT_LT(outline.right, middleX) << Describe(outline);
    EXPECT_GT(outline.top, middleY);
    EXPECT_EQ(plot.At((outline.left + outline.right) / 2, (outline.top + outline.bottom) / 2),
              kPaper);
    EXPECT_EQ(plot.At((used.left + used.right) / 2, (used.top + used.bottom) / 2), kClGreen);
  }
  {
    const TPicture bars(Panel().Bars);
    const RECT used = bars.BoundsOf(kClGreen);
    const RECT tracked = bars.BoundsOf(kTracked);
    const RECT outline = bars.BoundsOf(kNotTracked);
    ASSERT_GT(used.bottom, used.top);
    ASSERT_GT(tracked.bottom, tracked.top);
    ASSERT_GT(outline.bottom, outline.top);
    EXPECT_GT(used.bottom - used.top, tracked.bottom - tracked.top);
    EXPECT_EQ(used.bottom, tracked.bottom) << "the bars stand on one line";
    // In the rows' order, left to right.
    EXPECT_LT(used.right, outline.left);
    EXPECT_LT(outline.right, tracked.left);
  }
}

// With no satellite in it, the plot's only dark ink is the rim's letters:
// one at each point of the compass, in the middle of its side, and none in
// a corner.
TEST_F(SkyPanel, PlotMarksThePointsOfTheCompassOutsideTheRim) {
  form->ShowSky(TSkyView{});
  const TPicture plot(Panel().Plot);
  const int w = plot.Width;
  const int h = plot.Height;
  const auto inkIn = [&](int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const COLORREF at = plot.At(x, y);
        // Darker than the grid's grey: the letters' ink, anti-aliased.
        dark += GetRValue(at) + GetGValue(at) + GetBValue(at) < 3 * 160;
      }
    }
    return dark;
  };
  ExpectTheCompassPointsInked(w, h, inkIn);
}

// The same view again writes nothing and leaves nothing to paint; a change
// of one cell writes that cell alone, a new SNR has the bars painted again
// and not the plot, and a new place the plot.
TEST_F(SkyPanel, AViewShownAgainChangesNothing) {
  // A hidden window keeps nothing to paint.
  form->Show(SW_SHOWNOACTIVATE);
  form->ShowSky(HandMadeView());
  ::UpdateWindow(form->Handle);
  ASSERT_FALSE(::GetUpdateRect(Panel().Plot, nullptr, FALSE));
  {
    const TSent items(Panel().Table, {LVM_SETITEMTEXTW, LVM_INSERTITEMW, LVM_DELETEITEM});
    const TSent values(Panel().Values[5], {WM_SETTEXT});
    form->ShowSky(HandMadeView());
    EXPECT_EQ(items.Seen, 0);
    EXPECT_EQ(values.Seen, 0);
    EXPECT_FALSE(::GetUpdateRect(Panel().Plot, nullptr, FALSE));
    EXPECT_FALSE(::GetUpdateRect(Panel().Bars, nullptr, FALSE));
  }
  TSkyView next = HandMadeView();
  next.Rows[2].Cells[5] = "31";
  next.Values[5] = "42 秒";
  {
    const TSent items(Panel().Table, {LVM_SETITEMTEXTW, LVM_INSERTITEMW, LVM_DELETEITEM});
    const TSent values(Panel().Values[5], {WM_SETTEXT});
    form->ShowSky(next);
    EXPECT_EQ(items.Seen, 1);
    EXPECT_EQ(values.Seen, 1);
    EXPECT_FALSE(::GetUpdateRect(Panel().Plot, nullptr, FALSE)) << "the marks are the same";
  }
  next.Marks[2].Bar = 0.62;
  form->ShowSky(next);
  EXPECT_FALSE(::GetUpdateRect(Panel().Plot, nullptr, FALSE)) << "no mark moved";
  EXPECT_TRUE(::GetUpdateRect(Panel().Bars, nullptr, FALSE));
  ::UpdateWindow(form->Handle);
  next.Marks[0].X = 0.25;
  form->ShowSky(next);
  EXPECT_TRUE(::GetUpdateRect(Panel().Plot, nullptr, FALSE));
  EXPECT_FALSE(::GetUpdateRect(Panel().Bars, nullptr, FALSE)) << "no bar changed";
}

// Every pixel of a drawing.
std::vector<COLORREF> PixelsOf(HWND drawing) {
  const TPicture picture(drawing);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) pixels.push_back(picture.At(x, y));
  }
  return pixels;
}

// The drawings keep images of what they drew: after any views before it, a
// view is painted as a panel that was shown it alone paints it. Each row
// starts from the hand-made view and changes what a tick may change.
TEST_F(SkyPanel, PaintsEachViewAsAFreshPanelDoes) {
  std::vector<std::pair<const char*, TSkyView>> rows;
  const auto row = [&](const char* what) -> TSkyView& {
    return rows.emplace_back(what, HandMadeView()).second;
  };
  row("an SNR").Marks[0].Bar = 0.2;
  row("a place").Marks[1].Y = 0.1;
  row("a state").Marks[1].State = TSkyState::Used;
  row("a label").Marks[2].Label = "R88";
  row("a satellite more").Marks.push_back(Mark("C11", -0.1, -0.2, 0.9, TSkyState::Used));
  row("a satellite less").Marks.pop_back();
  row("none").Marks.clear();
  // The plot before any view; then the hand-made view painted, so that each
  // row is painted from the images it left.
  const std::vector<COLORREF> empty = PixelsOf(Panel().Plot);
  form->ShowSky(HandMadeView());
  PixelsOf(Panel().Plot);
  PixelsOf(Panel().Bars);
  for (const auto& [what, view] : rows) {
    SCOPED_TRACE(what);
    form->ShowSky(view);
    TSkyWindow fresh(::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>(),
                     AnyReceiver());
    fresh.ShowSky(view);
    EXPECT_EQ(PixelsOf(Panel().Plot), PixelsOf(fresh.Sky()->Plot));
    EXPECT_EQ(PixelsOf(Panel().Bars), PixelsOf(fresh.Sky()->Bars));
    // And back.
    form->ShowSky(HandMadeView());
    PixelsOf(Panel().Plot);
    PixelsOf(Panel().Bars);
  }
  EXPECT_NE(PixelsOf(Panel().Plot), empty) << "the hand-made view's marks are drawn";
}

// COM on this thread, as the program's start-up has it, while this lives.
class TApartment {
 public:
  TApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  TApartment(const TApartment&) = delete;
  TApartment& operator=(const TApartment&) = delete;

 private:
  HRESULT result_;
};

// A window's name as a screen reader asks for it (MSAA).
std::wstring AccessibleName(HWND window) {
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
    return L"(no accessible object)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text = L"(no name)";
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
    text.assign(name, ::SysStringLen(name));
    ::SysFreeString(name);
  }
  accessible->Release();
  return text;
}

// The table is named by its caption, as the Linux table is, for a screen
// reader; Tab reaches it after the form's last control and goes on to the
// first, and Shift+Tab back.
TEST(SkyPanelTable, IsNamedAndReachedByTab) {
  const TApartment apartment;
  const TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  TSkyWindow form(::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>(),
                  AnyReceiver());
  form.ShowSky(HandMadeView());
  const HWND table = form.Sky()->Table;
  EXPECT_EQ(WindowText(table), kSkyTableName);
  EXPECT_EQ(AccessibleName(table), OwnText(kSkyTableName));

  const TFormControl* first = nullptr;
  const TFormControl* last = nullptr;
  for (const TFormControl& control : kForm2Controls) {
    if (control.TabOrder < 0) continue;
    if (first == nullptr || control.TabOrder < first->TabOrder) first = &control;
    if (last == nullptr || control.TabOrder > last->TabOrder) last = &control;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_NE(::GetWindowLongW(table, GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle, ::GetDlgItem(form.Handle, last->Id), FALSE), table);
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle, table, FALSE), ::GetDlgItem(form.Handle, first->Id));
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle, ::GetDlgItem(form.Handle, first->Id), TRUE), table);
}

// The default reading has no panel: the window is the form's alone.
TEST(SkyPanelDefault, TheDefaultReadingHasNone) {
  const TScopedVariable com4{"SATWATCHER_COM4", "gps"};
  TSkyWindow form(::GetModuleHandleW(nullptr), std::make_unique<TFakeSerialDevice>());
  EXPECT_EQ(form.Sky(), nullptr);
  form.ShowSky(HandMadeView());
  for (const int id : {kSkyCaptionId, kSkyValueId, kSkyTableId, kSkyPlotId, kSkyBarsId}) {
    EXPECT_EQ(::GetDlgItem(form.Handle, id), nullptr) << id;
  }
}

}  // namespace
