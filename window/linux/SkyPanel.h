#pragma once

// The sky panel of the window for any receiver, on Qt: the readings beside
// the form's own, the satellite table, the sky plot and the signal bars,
// made on the form at the places SkyLayout.h gives and shown as a TSkyView
// has them. A tick that brings the view already shown changes nothing; one
// that changes a cell sets that cell only, and the drawings repaint only
// when their marks changed.

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "SkyView.h"

class QFont;
class QLabel;
class QPainter;
class QRectF;
class QTableWidget;

// How a satellite is drawn: used as 已定位 is shown (clGreen), tracked but
// not used in blue, not tracked as an outline in the rim's grey.
inline const QColor kSkyUsedColour(0, 128, 0);
inline const QColor kSkyTrackedColour(0, 64, 192);
inline const QColor kSkyOutlineColour(96, 96, 96);

// Draws the sky plot of `marks` into `area` of `painter`: north up, the rim
// at 0° elevation, rings at 30° and 60°, each placed satellite a dot with
// its label beside it, in `font`.
void DrawSkyPlot(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                 const QFont& font);

// Draws one bar per mark, in their order, on a scale of 0 to kBarFullScale
// dB-Hz, each labelled under it, into `area` of `painter`, in `font`.
void DrawSkyBars(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                 const QFont& font);

// A widget that draws the marks it was last given with `draw`.
class TSkyDrawing : public QWidget {
 public:
  using TDraw = void (*)(QPainter&, const QRectF&, const std::vector<TSkyMark>&, const QFont&);
  TSkyDrawing(QWidget* parent, TDraw draw);

  // Repaints only when `marks` differ from those drawn.
  void SetMarks(const std::vector<TSkyMark>& marks);
  [[nodiscard]] const std::vector<TSkyMark>& Marks() const { return marks_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TDraw draw_;
  std::vector<TSkyMark> marks_;
};

// `text` as a label of `font` shows it inside a `width` by `height` area:
// as many whole lines as fit, each cut to the width with an ellipsis, the
// last ending in one when lines were left out.
QString CutToArea(const QString& text, const QFont& font, int width, int height);

class TSkyPanel {
 public:
  // Makes the panel's controls on `form`, whose font is the window's.
  explicit TSkyPanel(QWidget& form);
  TSkyPanel(const TSkyPanel&) = delete;
  TSkyPanel& operator=(const TSkyPanel&) = delete;

  void Show(const TSkyView& view);

  // The captions (kSkyCaptions, in the title font) and the values beside
  // them, each caption naming its value for a screen reader.
  std::array<QLabel*, kSkyCaptions.size()> Captions{};
  std::array<QLabel*, kSkyCaptions.size()> Values{};
  QTableWidget* Table = nullptr;
  TSkyDrawing* Plot = nullptr;
  TSkyDrawing* Bars = nullptr;

 private:
  void ShowRows(const std::vector<TSkyRow>& rows);

  TSkyView shown_;
};
