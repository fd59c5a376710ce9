#include "SkyPanel.h"

// These build on <windows.h>.
#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dpi.h"
#include "Fonts.h"
#include "SkyLabels.h"
#include "SkyLayout.h"
#include "Unit2Form.h"
#include "WideText.h"

namespace {

constexpr const wchar_t* kDrawingClass = L"SatwatcherSkyDrawing";

// clGreen, as 已定位 is drawn.
constexpr COLORREF kUsed = RGB(0, 128, 0);
constexpr COLORREF kTracked = RGB(0, 90, 200);
// A bluish grey, which no grey of anti-aliased text is.
constexpr COLORREF kNotTracked = RGB(100, 100, 120);
constexpr COLORREF kGrid = RGB(192, 192, 192);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// The table's columns, in pixels at 96 dpi: 516 with the list's edges.
constexpr std::array<int, 7> kColumnWidths{76, 52, 76, 56, 64, 80, 52};

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SystemErrorText(::GetLastError()));
}

// The form's caption labels' font (新細明體, 12 points): the first label's
// that names a family of its own.
const TFormFont& TitleFont() {
  for (const TFormControl& control : kForm2Controls) {
    if (control.Class == TControlClass::Label && control.Font.Family != nullptr) {
      return control.Font;
    }
  }
  return kForm2Window.Font;
}

HFONT FontFor(const TFormFont& font, std::wstring_view text, UINT dpi) {
  const int pixels = FontPixels(font.PointSize, dpi);
  return FontOf(FaceFor(font.Family, text, pixels), pixels);
}

void SetFont(HWND window, HFONT font) {
  if (reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)) != font) {
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

void MoveTo(HWND window, const TSkyRect& place, UINT dpi) {
  ::MoveWindow(window, Scaled(place.Left, dpi), Scaled(place.Top, dpi), Scaled(place.Width, dpi),
               Scaled(place.Height, dpi), TRUE);
}

void RegisterDrawingClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kDrawingClass;
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowSystemError("The sky panel's class could not be registered");
  }
}

HWND Make(HWND parent, HINSTANCE instance, const wchar_t* className, const wchar_t* text,
          DWORD style, DWORD exStyle, int id) {
  const HWND window =
      ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (window == nullptr) ThrowSystemError("A control of the sky panel could not be made");
  return window;
}

// Gives a window its name for a screen reader, over the one it would be
// found by; the window works without.
void NameForScreenReaders(HWND window, const std::wstring& name) {
  IAccPropServices* names = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&names)))) {
    return;
  }
  names->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                        name.c_str());
  names->Release();
}

// A pen and a brush selected into a DC for as long as it lives.
class TInk {
 public:
  TInk(HDC dc, COLORREF line, int width, std::optional<COLORREF> fill)
      : dc_(dc),
        pen_(::CreatePen(PS_SOLID, width, line)),
        brush_(fill ? ::CreateSolidBrush(*fill) : nullptr),
        oldPen_(::SelectObject(dc, pen_)),
        oldBrush_(::SelectObject(
            dc, brush_ != nullptr ? static_cast<HGDIOBJ>(brush_) : ::GetStockObject(NULL_BRUSH))) {}
  ~TInk() {
    ::SelectObject(dc_, oldPen_);
    ::SelectObject(dc_, oldBrush_);
    ::DeleteObject(pen_);
    if (brush_ != nullptr) ::DeleteObject(brush_);
  }
  TInk(const TInk&) = delete;
  TInk& operator=(const TInk&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_;
  HGDIOBJ oldBrush_;
};

COLORREF ColourOf(TSkyState state) {
  switch (state) {
    case TSkyState::Used:
      return kUsed;
    case TSkyState::Tracked:
      return kTracked;
    case TSkyState::NotTracked:
      break;
  }
  return kNotTracked;
}

// Draws in a state's colours from now on with the DC's own pen and brush:
// no pen or brush is made for a mark.
void UseColoursOf(HDC dc, TSkyState state) {
  const COLORREF colour = ColourOf(state);
  ::SetDCPenColor(dc, colour);
  if (state == TSkyState::NotTracked) {
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  } else {
    ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
    ::SetDCBrushColor(dc, colour);
  }
}

void Text(HDC dc, int x, int y, const std::wstring& text) {
  ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

SIZE Extent(HDC dc, const std::wstring& text) {
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Where the plot goes in a drawing of `area`, with the font of `dc`: the
// horizon's circle, with room outside it for the letters of the rim.
struct TPlotPlace {
  int TextHeight;
  int Margin;
  int Cx;
  int Cy;
  int Radius;  // none to draw when not over 0
};

TPlotPlace PlotPlaceOf(HDC dc, const RECT& area, UINT dpi) {
  const int textHeight = Extent(dc, L"N").cy;
  const int margin = textHeight + Scaled(2, dpi);
  return {textHeight, margin, (area.left + area.right) / 2, (area.top + area.bottom) / 2,
          std::min(area.right - area.left, area.bottom - area.top) / 2 - margin};
}

// Where the bars go in a drawing of `area` with the font of `dc`, for
// `marks` of them: the scale at the left, a slot a mark, room for their
// labels under the baseline.
struct TBarsPlace {
  int TextHeight;
  int Axis;
  int Baseline;
  int Full;  // none to draw when not over 0
  int Slot;  // no bars to draw when not over 0
  int BarWidth;
};

TBarsPlace BarsPlaceOf(HDC dc, const RECT& area, UINT dpi, std::size_t marks) {
  TBarsPlace place{};
  place.TextHeight = Extent(dc, L"0").cy;
  place.Axis = Extent(dc, L"50").cx + Scaled(6, dpi);
  const int top = place.TextHeight / 2 + 1;
  place.Baseline = area.bottom - (2 * place.TextHeight + Scaled(4, dpi));
  place.Full = place.Baseline - top;
  if (marks == 0) return place;
  const int room = area.right - place.Axis - Scaled(2, dpi);
  place.Slot = std::min(room / static_cast<int>(marks), Scaled(40, dpi));
  place.BarWidth = std::max(2, place.Slot * 2 / 3);
  return place;
}

int BarLeft(const TBarsPlace& place, std::size_t i, UINT dpi) {
  return place.Axis + Scaled(2, dpi) + static_cast<int>(i) * place.Slot +
         (place.Slot - place.BarWidth) / 2;
}

// What the plot shows of a mark, and what the bars do.
bool SamePlace(const TSkyMark& a, const TSkyMark& b) {
  return a.Label == b.Label && a.X == b.X && a.Y == b.Y && a.State == b.State;
}
bool SameBar(const TSkyMark& a, const TSkyMark& b) {
  return a.Label == b.Label && a.Bar == b.Bar && a.State == b.State;
}
bool SameLabel(const TSkyMark& a, const TSkyMark& b) { return a.Label == b.Label; }

template <class Same>
bool AllSame(const std::vector<TSkyMark>& a, const std::vector<TSkyMark>& b, Same same) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

}  // namespace

TWin32SkyPanel::TImage::~TImage() { Free(); }

void TWin32SkyPanel::TImage::Free() {
  if (dc_ == nullptr) return;
  ::SelectObject(dc_, old_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_ = nullptr;
}

bool TWin32SkyPanel::TImage::Remade(int width, int height) {
  if (dc_ != nullptr && width == width_ && height == height_) return false;
  Free();
  width_ = width;
  height_ = height;
  const HDC screen = ::GetDC(nullptr);
  dc_ = ::CreateCompatibleDC(screen);
  bitmap_ = dc_ != nullptr ? ::CreateCompatibleBitmap(screen, width, height) : nullptr;
  ::ReleaseDC(nullptr, screen);
  if (bitmap_ == nullptr) {
    if (dc_ != nullptr) ::DeleteDC(dc_);
    dc_ = nullptr;
    return true;
  }
  old_ = ::SelectObject(dc_, bitmap_);
  return true;
}

TWin32SkyPanel::TWin32SkyPanel(HWND parent, HINSTANCE instance) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  RegisterDrawingClass(instance, DrawingProcedure);
  for (std::size_t row = 0; row < Captions.size(); ++row) {
    const int offset = static_cast<int>(row);
    Captions[row] =
        Make(parent, instance, L"STATIC", OwnText(kSkyCaptions[row]).c_str(),
             SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, 0, kSkyCaptionId + offset);
    Values[row] = Make(parent, instance, L"STATIC", L"",
                       SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE, 0, kSkyValueId + offset);
  }
  // Named by its window text, which a list view does not show; a screen
  // reader on Windows names it by the label before it instead (here the
  // count's value), so the name is also given as its own.
  const std::wstring tableName = OwnText(kSkyTableName);
  Table = Make(parent, instance, WC_LISTVIEWW, tableName.c_str(),
               WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
               WS_EX_CLIENTEDGE, kSkyTableId);
  NameForScreenReaders(Table, tableName);
  ::SendMessageW(Table, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (std::size_t column = 0; column < kSkyColumns.size(); ++column) {
    std::wstring header = OwnText(kSkyColumns[column]);
    LVCOLUMNW described{};
    described.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    described.fmt = LVCFMT_LEFT;
    described.cx = kColumnWidths[column];
    described.pszText = header.data();
    described.iSubItem = static_cast<int>(column);
    if (::SendMessageW(Table, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&described)) <
        0) {
      ThrowSystemError("A column of the satellite table could not be made");
    }
  }
  Plot = Make(parent, instance, kDrawingClass, L"", 0, 0, kSkyPlotId);
  ::SetWindowLongPtrW(Plot, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&plotDrawing_));
  Bars = Make(parent, instance, kDrawingClass, L"", 0, 0, kSkyBarsId);
  ::SetWindowLongPtrW(Bars, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&barsDrawing_));
}

TWin32SkyPanel::~TWin32SkyPanel() {
  // The drawings may outlive the panel by a few messages while the window
  // goes.
  for (const HWND drawing : {Plot, Bars}) {
    if (::IsWindow(drawing)) ::SetWindowLongPtrW(drawing, GWLP_USERDATA, 0);
  }
}

void TWin32SkyPanel::Place(UINT dpi) {
  dpi_ = dpi;
  const TFormFont& windowFont = kForm2Window.Font;
  for (std::size_t row = 0; row < Captions.size(); ++row) {
    const int at = static_cast<int>(row);
    MoveTo(Captions[row], SkyCaptionRect(at), dpi);
    SetFont(Captions[row], FontFor(TitleFont(), OwnText(kSkyCaptions[row]), dpi));
    MoveTo(Values[row], SkyValueRect(at), dpi);
    SetFont(Values[row], FontFor(windowFont, OwnText(shown_.Values[row]), dpi));
  }
  MoveTo(Table, kSkyTableRect, dpi);
  std::wstring tableText;
  for (const std::string_view header : kSkyColumns) tableText += OwnText(header);
  tableText += L"GLONASS\u5317\u6597";  // 北斗
  SetFont(Table, FontFor(windowFont, tableText, dpi));
  for (std::size_t column = 0; column < kColumnWidths.size(); ++column) {
    ::SendMessageW(Table, LVM_SETCOLUMNWIDTH, column,
                   MAKELPARAM(Scaled(kColumnWidths[column], dpi), 0));
  }
  font_ = FontFor(windowFont, L"GREJCI0123456789NESW", dpi);
  MoveTo(Plot, kSkyPlotRect, dpi);
  MoveTo(Bars, kSkyBarsRect, dpi);
  // Another font, perhaps of the same size.
  for (TLayers* layers : {&plot_, &bars_}) layers->BackgroundDrawn = layers->WholeDrawn = false;
  ::InvalidateRect(Plot, nullptr, FALSE);
  ::InvalidateRect(Bars, nullptr, FALSE);
}

void TWin32SkyPanel::Show(const TSkyView& view) {
  if (view == shown_) return;
  for (std::size_t row = 0; row < view.Values.size(); ++row) {
    if (view.Values[row] != shown_.Values[row]) WriteValue(static_cast<int>(row), view.Values[row]);
  }
  ShowRows(view.Rows);
  if (view.Marks == shown_.Marks) return;
  // Most ticks change SNRs alone: the plot stays as it is, and the bars'
  // labels with it.
  if (!AllSame(view.Marks, shown_.Marks, SameLabel)) {
    labels_.clear();
    for (const TSkyMark& mark : view.Marks) labels_.push_back(OwnText(mark.Label));
    bars_.BackgroundDrawn = false;
  }
  if (!AllSame(view.Marks, shown_.Marks, SamePlace)) {
    plot_.WholeDrawn = false;
    ::InvalidateRect(Plot, nullptr, FALSE);
  }
  if (!AllSame(view.Marks, shown_.Marks, SameBar)) {
    bars_.WholeDrawn = false;
    ::InvalidateRect(Bars, nullptr, FALSE);
  }
  shown_.Marks = view.Marks;
}

void TWin32SkyPanel::WriteValue(int row, const std::string& text) {
  const auto at = static_cast<std::size_t>(row);
  shown_.Values[at] = text;
  const std::wstring wide = OwnText(text);
  // A new text may need another face, as the form's labels do.
  SetFont(Values[at], FontFor(kForm2Window.Font, wide, dpi_));
  ::SetWindowTextW(Values[at], wide.c_str());
}

// Writes only the cells that differ from what the list shows, and adds or
// removes items at the end.
void TWin32SkyPanel::ShowRows(const std::vector<TSkyRow>& rows) {
  std::vector<TSkyRow>& shown = shown_.Rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool added = i >= shown.size();
    if (added) {
      std::wstring first = OwnText(rows[i].Cells[0]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.pszText = first.data();
      ::SendMessageW(Table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      shown.push_back(TSkyRow{});
      shown.back().Cells[0] = rows[i].Cells[0];
    }
    for (std::size_t cell = 0; cell < rows[i].Cells.size(); ++cell) {
      if (shown[i].Cells[cell] == rows[i].Cells[cell] && !(added && cell > 0)) continue;
      std::wstring text = OwnText(rows[i].Cells[cell]);
      LVITEMW item{};
      item.iSubItem = static_cast<int>(cell);
      item.pszText = text.data();
      ::SendMessageW(Table, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      shown[i].Cells[cell] = rows[i].Cells[cell];
    }
  }
  while (shown.size() > rows.size()) {
    ::SendMessageW(Table, LVM_DELETEITEM, shown.size() - 1, 0);
    shown.pop_back();
  }
}

LRESULT CALLBACK TWin32SkyPanel::DrawingProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  auto* drawing = reinterpret_cast<TDrawing*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the whole of it is painted from the memory DC
    case WM_PAINT:
      if (drawing != nullptr) {
        PAINTSTRUCT paint{};
        const HDC dc = ::BeginPaint(window, &paint);
        drawing->Panel->Paint(window, dc, drawing->IsPlot);
        ::EndPaint(window, &paint);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      // Into a DC of the caller's (PrintWindow, a capture).
      if (drawing != nullptr) {
        drawing->Panel->Paint(window, reinterpret_cast<HDC>(wParam), drawing->IsPlot);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Copied at once from the drawing's image: no flicker. The image is drawn
// again from its background only when its marks changed, and the
// background only when the size, the font or (for the bars) the labels did.
void TWin32SkyPanel::Paint(HWND window, HDC dc, bool isPlot) {
  RECT area{};
  ::GetClientRect(window, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  TLayers& layers = isPlot ? plot_ : bars_;
  if (layers.Background.Remade(width, height)) layers.BackgroundDrawn = false;
  if (layers.Whole.Remade(width, height)) layers.WholeDrawn = false;
  const HDC background = layers.Background.Dc();
  const HDC whole = layers.Whole.Dc();
  if (background == nullptr || whole == nullptr) return;
  if (!layers.BackgroundDrawn) {
    Prepare(background);
    const HBRUSH paper = ::CreateSolidBrush(kPaper);
    ::FillRect(background, &area, paper);
    ::DeleteObject(paper);
    if (isPlot) {
      DrawPlotBackground(background, area);
    } else {
      DrawBarsBackground(background, area);
    }
    layers.BackgroundDrawn = true;
    layers.WholeDrawn = false;
  }
  if (!layers.WholeDrawn) {
    Prepare(whole);
    ::BitBlt(whole, 0, 0, width, height, background, 0, 0, SRCCOPY);
    if (isPlot) {
      DrawPlotMarks(whole, area);
    } else {
      DrawBarsMarks(whole, area);
    }
    layers.WholeDrawn = true;
  }
  ::BitBlt(dc, 0, 0, width, height, whole, 0, 0, SRCCOPY);
}

// The labels' font and ink; the image's DC keeps them.
void TWin32SkyPanel::Prepare(HDC dc) const {
  ::SelectObject(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kInk);
}

// North up, east to the right: the rings of 0°, 30° and 60° elevation, the
// zenith in the middle.
void TWin32SkyPanel::DrawPlotBackground(HDC dc, const RECT& area) const {
  const TPlotPlace place = PlotPlaceOf(dc, area, dpi_);
  const int cx = place.Cx;
  const int cy = place.Cy;
  const int radius = place.Radius;
  if (radius <= 0) return;
  {
    const TInk grid(dc, kGrid, 1, std::nullopt);
    for (const double ring : kSkyRings) {
      const auto r = static_cast<int>(std::lround(ring * radius));
      ::Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    ::MoveToEx(dc, cx - radius, cy, nullptr);
    ::LineTo(dc, cx + radius + 1, cy);
    ::MoveToEx(dc, cx, cy - radius, nullptr);
    ::LineTo(dc, cx, cy + radius + 1);
  }
  const auto centred = [&](int x, int y, const std::wstring& text) {
    const SIZE size = Extent(dc, text);
    Text(dc, x - size.cx / 2, y - size.cy / 2, text);
  };
  const int letterAt = radius + place.Margin / 2 + 1;
  for (const TSkyCompassPoint& point : kSkyCompass) {
    centred(cx + point.East * letterAt, cy + point.South * letterAt, OwnText(point.Letter));
  }
}

// Each satellite a dot with its label, over the background.
void TWin32SkyPanel::DrawPlotMarks(HDC dc, const RECT& area) const {
  const TPlotPlace place = PlotPlaceOf(dc, area, dpi_);
  const int cx = place.Cx;
  const int cy = place.Cy;
  const int radius = place.Radius;
  if (radius <= 0) return;
  const int dot = Scaled(5, dpi_);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
  std::vector<std::size_t> placed;
  std::vector<TSkyLabel> spots;
  for (std::size_t i = 0; i < shown_.Marks.size(); ++i) {
    const TSkyMark& mark = shown_.Marks[i];
    if (!mark.X || !mark.Y) continue;
    // X grows to the east and Y to the south, as the screen's do.
    const int x = cx + static_cast<int>(std::lround(*mark.X * radius));
    const int y = cy + static_cast<int>(std::lround(*mark.Y * radius));
    UseColoursOf(dc, mark.State);
    ::Ellipse(dc, x - dot, y - dot, x + dot + 1, y + dot + 1);
    // An outline two pixels wide.
    if (mark.State == TSkyState::NotTracked)
      ::Ellipse(dc, x - dot + 1, y - dot + 1, x + dot, y + dot);
    placed.push_back(i);
    spots.push_back({static_cast<double>(x), static_cast<double>(y),
                     static_cast<double>(Extent(dc, labels_[i]).cx),
                     static_cast<double>(place.TextHeight)});
  }
  // Each label beside its dot where it covers no other label or dot.
  const TSkyBox inside{static_cast<double>(area.left), static_cast<double>(area.top),
                       static_cast<double>(area.right - area.left),
                       static_cast<double>(area.bottom - area.top)};
  const std::vector<TSkyBox> boxes = PlaceSkyLabels(spots, dot + 1, 1, inside);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    Text(dc, static_cast<int>(std::lround(boxes[k].Left)),
         static_cast<int>(std::lround(boxes[k].Top)), labels_[placed[k]]);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

// The scale of 0 to kBarFullScale dB-Hz, a line every 10, and each bar's
// label under its place (on two rows when they do not fit side by side):
// what an SNR does not change.
void TWin32SkyPanel::DrawBarsBackground(HDC dc, const RECT& area) const {
  const TBarsPlace place = BarsPlaceOf(dc, area, dpi_, labels_.size());
  if (place.Full <= 0) return;
  {
    const TInk grid(dc, kGrid, 1, std::nullopt);
    for (int dbHz = 0; dbHz <= static_cast<int>(kBarFullScale); dbHz += 10) {
      const int y =
          place.Baseline - static_cast<int>(std::lround(place.Full * dbHz / kBarFullScale));
      ::MoveToEx(dc, place.Axis, y, nullptr);
      ::LineTo(dc, area.right, y);
      const std::wstring number = std::to_wstring(dbHz);
      Text(dc, place.Axis - Scaled(3, dpi_) - Extent(dc, number).cx, y - place.TextHeight / 2,
           number);
    }
  }
  if (place.Slot <= 0) return;
  std::vector<int> widths;
  for (const std::wstring& label : labels_) widths.push_back(Extent(dc, label).cx);
  const int widest = *std::max_element(widths.begin(), widths.end());
  const bool twoRows = widest + 2 > place.Slot;
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const int left = BarLeft(place, i, dpi_);
    const int row = twoRows ? static_cast<int>(i % 2) : 0;
    // Centred under its bar, inside the drawing at its ends.
    const int labelWidth = widths[i];
    const int labelLeft = std::clamp(left + place.BarWidth / 2 - labelWidth / 2, 0,
                                     std::max(0, static_cast<int>(area.right) - labelWidth));
    Text(dc, labelLeft, place.Baseline + Scaled(2, dpi_) + row * place.TextHeight, labels_[i]);
  }
}

// One bar per satellite on its slot, over the background: it stands on the
// baseline, above the labels.
void TWin32SkyPanel::DrawBarsMarks(HDC dc, const RECT& area) const {
  const TBarsPlace place = BarsPlaceOf(dc, area, dpi_, shown_.Marks.size());
  if (place.Full <= 0 || place.Slot <= 0) return;
  const int least = Scaled(3, dpi_);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
  for (std::size_t i = 0; i < shown_.Marks.size(); ++i) {
    const TSkyMark& mark = shown_.Marks[i];
    const int left = BarLeft(place, i, dpi_);
    const double share = std::clamp(mark.Bar, 0.0, 1.0);
    const int height = std::max(static_cast<int>(std::lround(place.Full * share)),
                                mark.State == TSkyState::NotTracked ? least : 1);
    UseColoursOf(dc, mark.State);
    ::Rectangle(dc, left, place.Baseline - height, left + place.BarWidth, place.Baseline + 1);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}
