#pragma once

// The sky panel of the window for any receiver, beside the form: the new
// readings (a caption and its value each), the satellite table as a
// report-view list view, which a screen reader reads, and the sky plot and
// the signal bars, drawn with GDI through a memory DC. Its places are
// SkyLayout.h's, at the window's dpi. A view shown again changes nothing:
// only the values and list items that differ are written, and the drawings
// are redrawn only when their marks change.

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "SkyView.h"

// The child windows' IDs, after the form's own.
inline constexpr int kSkyCaptionId = 200;  // to 206, in kSkyCaptions' order
inline constexpr int kSkyValueId = 210;    // to 216
inline constexpr int kSkyTableId = 220;
inline constexpr int kSkyPlotId = 221;
inline constexpr int kSkyBarsId = 222;

class TWin32SkyPanel {
 public:
  // Makes the panel's windows in `parent`, empty; placed by Place. Throws
  // when one cannot be made.
  TWin32SkyPanel(HWND parent, HINSTANCE instance);
  TWin32SkyPanel(const TWin32SkyPanel&) = delete;
  TWin32SkyPanel& operator=(const TWin32SkyPanel&) = delete;
  ~TWin32SkyPanel();

  // Places the windows and gives them their fonts at `dpi`.
  void Place(UINT dpi);
  void Show(const TSkyView& view);

  std::array<HWND, 7> Captions{};
  std::array<HWND, 7> Values{};
  HWND Table = nullptr;
  HWND Plot = nullptr;
  HWND Bars = nullptr;

 private:
  // What a drawing window draws; its GWLP_USERDATA.
  struct TDrawing {
    const TWin32SkyPanel* Panel;
    bool IsPlot;
  };

  static LRESULT CALLBACK DrawingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND window, HDC dc, bool isPlot) const;
  void DrawPlot(HDC dc, const RECT& area) const;
  void DrawBars(HDC dc, const RECT& area) const;
  void WriteValue(int row, const std::string& text);
  void ShowRows(const std::vector<TSkyRow>& rows);

  UINT dpi_ = 96;
  HFONT font_ = nullptr;  // the window's, for the drawings' labels
  TDrawing plotDrawing_{this, true};
  TDrawing barsDrawing_{this, false};
  TSkyView shown_;
  // The marks' labels as the drawings draw them.
  std::vector<std::wstring> labels_;
};
