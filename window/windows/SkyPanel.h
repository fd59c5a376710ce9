#pragma once

// The sky panel of the window for any receiver, beside the form: the new
// readings (a caption and its value each), the satellite table as a
// report-view list view, which a screen reader reads, and the sky plot and
// the signal bars, drawn with GDI through a memory DC. Its places are
// SkyLayout.h's, at the window's dpi. A view shown again changes nothing:
// only the values and list items that differ are written, and a drawing is
// drawn again only when what it shows of the marks changed.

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
  // An image held in a memory DC between paints, of the screen's format.
  class TImage {
   public:
    TImage() = default;
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    ~TImage();
    // Holds an image of this size from now on: true when it was made anew
    // (its pixels unknown), as it held another or none.
    bool Remade(int width, int height);
    // Null when no image could be made.
    [[nodiscard]] HDC Dc() const { return dc_; }

   private:
    void Free();
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int width_ = 0;
    int height_ = 0;
  };

  // A drawing's images: its background, which no SNR or place of a mark
  // changes, and the whole drawing, each drawn again only when what it
  // shows changed; a paint copies the whole.
  struct TLayers {
    TImage Background;
    TImage Whole;
    bool BackgroundDrawn = false;
    bool WholeDrawn = false;
  };

  // What a drawing window draws; its GWLP_USERDATA.
  struct TDrawing {
    TWin32SkyPanel* Panel;
    bool IsPlot;
  };

  static LRESULT CALLBACK DrawingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND window, HDC dc, bool isPlot);
  void Prepare(HDC dc) const;
  void DrawPlotBackground(HDC dc, const RECT& area) const;
  void DrawPlotMarks(HDC dc, const RECT& area) const;
  void DrawBarsBackground(HDC dc, const RECT& area) const;
  void DrawBarsMarks(HDC dc, const RECT& area) const;
  void WriteValue(int row, const std::string& text);
  void ShowRows(const std::vector<TSkyRow>& rows);

  UINT dpi_ = 96;
  HFONT font_ = nullptr;  // the window's, for the drawings' labels
  TDrawing plotDrawing_{this, true};
  TDrawing barsDrawing_{this, false};
  TLayers plot_;
  TLayers bars_;
  TSkyView shown_;
  // The marks' labels as the drawings draw them.
  std::vector<std::wstring> labels_;
};
