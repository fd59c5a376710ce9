#pragma once

// The sky panel of the window for any receiver, on Qt: the readings beside
// the form's own, the satellite table, the sky plot and the signal bars,
// made on the form at the places SkyLayout.h gives and shown as a TSkyView
// has them. A tick that brings the view already shown changes nothing; one
// that changes a cell sets that cell only, and the drawings repaint only
// when their marks changed.

#include <QColor>
#include <QPixmap>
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

// The plot and the bars in two layers each: what stays while the marks
// move (the rim and rings; the scale and the bars' labels), and the marks.
void DrawSkyPlotBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& marks, const QFont& font);
void DrawSkyPlotMarks(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                      const QFont& font);
void DrawSkyBarsBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& marks, const QFont& font);
void DrawSkyBarsMarks(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                      const QFont& font);

using TSkyDraw = void (*)(QPainter&, const QRectF&, const std::vector<TSkyMark>&, const QFont&);

// How a TSkyDrawing draws: its background, which depends on the marks'
// labels alone; its marks over it; and whether the marks' bars show, or
// only their places and states.
struct TSkyLayers {
  TSkyDraw Background;
  TSkyDraw Marks;
  bool ShowsBars;
};

// A widget that draws the marks it was last given, opaque, from images it
// keeps of its background and of the whole drawing, which it draws again
// only when what they show changed.
class TSkyDrawing : public QWidget {
 public:
  using TDraw = TSkyDraw;
  TSkyDrawing(QWidget* parent, const TSkyLayers& layers);
  TSkyDrawing(const TSkyDrawing&) = delete;
  TSkyDrawing& operator=(const TSkyDrawing&) = delete;
  // Lets go of the labels the drawings keep laid out.
  ~TSkyDrawing() override;

  // Repaints only when `marks` differ from those drawn.
  void SetMarks(const std::vector<TSkyMark>& marks);
  [[nodiscard]] const std::vector<TSkyMark>& Marks() const { return marks_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // `draw` of the marks into an image of the widget's pixels, over `under`,
  // or over the window's colour when there is none.
  [[nodiscard]] QPixmap Layer(const QPixmap& under, TDraw draw) const;

  TSkyLayers layers_;
  std::vector<TSkyMark> marks_;
  QPixmap background_;
  QPixmap whole_;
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
