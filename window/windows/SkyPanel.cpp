#include "SkyPanel.h"

// These build on <windows.h>.
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "Dpi.h"
#include "Fonts.h"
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

}  // namespace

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
  Table = Make(parent, instance, WC_LISTVIEWW, L"",
               WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
               WS_EX_CLIENTEDGE, kSkyTableId);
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
  ::InvalidateRect(Plot, nullptr, FALSE);
  ::InvalidateRect(Bars, nullptr, FALSE);
}

void TWin32SkyPanel::Show(const TSkyView& view) {
  if (view == shown_) return;
  for (std::size_t row = 0; row < view.Values.size(); ++row) {
    if (view.Values[row] != shown_.Values[row]) WriteValue(static_cast<int>(row), view.Values[row]);
  }
  ShowRows(view.Rows);
  if (view.Marks != shown_.Marks) {
    shown_.Marks = view.Marks;
    labels_.clear();
    for (const TSkyMark& mark : view.Marks) labels_.push_back(OwnText(mark.Label));
    ::InvalidateRect(Plot, nullptr, FALSE);
    ::InvalidateRect(Bars, nullptr, FALSE);
  }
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
  const auto* drawing =
      reinterpret_cast<const TDrawing*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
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

// Drawn whole into a memory DC, then copied at once: no flicker.
void TWin32SkyPanel::Paint(HWND window, HDC dc, bool isPlot) const {
  RECT area{};
  ::GetClientRect(window, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  const HDC memory = ::CreateCompatibleDC(dc);
  const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  const HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
  const HGDIOBJ oldFont = ::SelectObject(memory, font_);
  const HBRUSH paper = ::CreateSolidBrush(kPaper);
  ::FillRect(memory, &area, paper);
  ::DeleteObject(paper);
  ::SetBkMode(memory, TRANSPARENT);
  ::SetTextColor(memory, kInk);
  if (isPlot) {
    DrawPlot(memory, area);
  } else {
    DrawBars(memory, area);
  }
  ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, oldFont);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

// North up, east to the right: the rings of 0°, 30° and 60° elevation, the
// zenith in the middle, each satellite a dot with its label.
void TWin32SkyPanel::DrawPlot(HDC dc, const RECT& area) const {
  const int textHeight = Extent(dc, L"N").cy;
  const int margin = textHeight + Scaled(2, dpi_);
  const int cx = (area.left + area.right) / 2;
  const int cy = (area.top + area.bottom) / 2;
  const int radius = std::min(area.right - area.left, area.bottom - area.top) / 2 - margin;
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
  const int letterAt = radius + margin / 2 + 1;
  centred(cx, cy - letterAt, L"N");
  centred(cx, cy + letterAt, L"S");
  centred(cx + letterAt, cy, L"E");
  centred(cx - letterAt, cy, L"W");

  const int dot = Scaled(5, dpi_);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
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
    // Right of its dot, or left of it where the rim's letters are.
    const std::wstring& label = labels_[i];
    const int labelWidth = Extent(dc, label).cx;
    const int labelLeft =
        x + dot + 2 + labelWidth <= cx + radius ? x + dot + 2 : x - dot - 2 - labelWidth;
    Text(dc, labelLeft, y - textHeight / 2, label);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

// One bar per satellite on 0 to kBarFullScale dB-Hz, a line every 10, each
// bar's label under it (on two rows when they do not fit side by side).
void TWin32SkyPanel::DrawBars(HDC dc, const RECT& area) const {
  const int textHeight = Extent(dc, L"0").cy;
  const int axis = Extent(dc, L"50").cx + Scaled(6, dpi_);
  const int top = textHeight / 2 + 1;
  const int labels = 2 * textHeight + Scaled(4, dpi_);
  const int baseline = area.bottom - labels;
  const int full = baseline - top;
  if (full <= 0) return;
  {
    const TInk grid(dc, kGrid, 1, std::nullopt);
    for (int dbHz = 0; dbHz <= static_cast<int>(kBarFullScale); dbHz += 10) {
      const int y = baseline - static_cast<int>(std::lround(full * dbHz / kBarFullScale));
      ::MoveToEx(dc, axis, y, nullptr);
      ::LineTo(dc, area.right, y);
      const std::wstring number = std::to_wstring(dbHz);
      Text(dc, axis - Scaled(3, dpi_) - Extent(dc, number).cx, y - textHeight / 2, number);
    }
  }
  const std::vector<TSkyMark>& marks = shown_.Marks;
  if (marks.empty()) return;
  const int room = area.right - axis - Scaled(2, dpi_);
  const int slot = std::min(room / static_cast<int>(marks.size()), Scaled(40, dpi_));
  if (slot <= 0) return;
  const int barWidth = std::max(2, slot * 2 / 3);
  std::vector<int> widths;
  for (const std::wstring& label : labels_) widths.push_back(Extent(dc, label).cx);
  const int widest = *std::max_element(widths.begin(), widths.end());
  const bool twoRows = widest + 2 > slot;
  const int least = Scaled(3, dpi_);
  const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(DC_PEN));
  const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(DC_BRUSH));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const TSkyMark& mark = marks[i];
    const int left = axis + Scaled(2, dpi_) + static_cast<int>(i) * slot + (slot - barWidth) / 2;
    const double share = std::clamp(mark.Bar, 0.0, 1.0);
    const int height = std::max(static_cast<int>(std::lround(full * share)),
                                mark.State == TSkyState::NotTracked ? least : 1);
    UseColoursOf(dc, mark.State);
    ::Rectangle(dc, left, baseline - height, left + barWidth, baseline + 1);
    const std::wstring& label = labels_[i];
    const int row = twoRows ? static_cast<int>(i % 2) : 0;
    // Centred under its bar, inside the drawing at its ends.
    const int labelWidth = widths[i];
    const int labelLeft = std::clamp(left + barWidth / 2 - labelWidth / 2, 0,
                                     std::max(0, static_cast<int>(area.right) - labelWidth));
    Text(dc, labelLeft, baseline + Scaled(2, dpi_) + row * textHeight, label);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}
