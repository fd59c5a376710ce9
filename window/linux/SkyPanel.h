#pragma once

// The sky panel of the window for any receiver, on Qt: the readings beside
// the form's own, the satellite table, the sky plot and the signal bars,
// made on the form at the places SkyLayout.h gives and shown as a TSkyView
// has them. A tick that brings the view already shown changes nothing; one
// that changes a cell sets that cell only, and the drawings repaint the
// pixels of the marks that changed.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "SkyView.h"

class QLabel;
class QPainter;
class QPaintDevice;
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

// One thing the marks put over a drawing's background: a satellite's dot,
// its label in the plot, or its bar. Two pieces alike ink the same pixels,
// and a piece inks nothing far outside its place.
struct TSkyPiece {
  enum class TKind { Dot, Label, Bar, EmptyBar };
  TKind Kind = TKind::Dot;
  QRectF Place;  // the dot's image, the label's text, the bar
  TSkyState State = TSkyState::NotTracked;
  std::string Label;  // a label's text
  double Dot = 0;     // a dot's radius
  friend bool operator==(const TSkyPiece&, const TSkyPiece&) = default;
};
using TSkyPieces = std::vector<TSkyPiece>;

// The plot and the bars in two layers each: what stays while the marks
// move (the rim and rings; the scale and the bars' labels), and the pieces
// the marks make over it, laid out for `device`.
void DrawSkyPlotBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& marks, const QFont& font);
TSkyPieces SkyPlotPieces(const QRectF& area, const std::vector<TSkyMark>& marks, const QFont& font,
                         QPaintDevice& device);
void DrawSkyBarsBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& marks, const QFont& font);
TSkyPieces SkyBarsPieces(const QRectF& area, const std::vector<TSkyMark>& marks, const QFont& font,
                         QPaintDevice& device);

// Draws `pieces` in their order, those that reach into `within` when it is
// given.
void DrawSkyPieces(QPainter& painter, const TSkyPieces& pieces, const QFont& font,
                   const QRect& within = {});

// What a drawing must repaint to go from `before` to `after`: where each
// piece that changed was, and where it is; past a few, one rectangle round
// them all.
QRegion ChangedPieces(const TSkyPieces& before, const TSkyPieces& after);

using TSkyDraw = void (*)(QPainter&, const QRectF&, const std::vector<TSkyMark>&, const QFont&);
using TSkyLayOut = TSkyPieces (*)(const QRectF&, const std::vector<TSkyMark>&, const QFont&,
                                  QPaintDevice&);

// How a TSkyDrawing draws: its background, which depends on the marks'
// labels alone, and the pieces of its marks over it.
struct TSkyLayers {
  TSkyDraw Background;
  TSkyLayOut Marks;
};

// A widget that draws the marks it was last given, opaque, over an image
// it keeps of its background. New marks repaint the pixels of the pieces
// that changed; new labels, a new size or scale repaint it all.
class TSkyDrawing : public QWidget {
 public:
  TSkyDrawing(QWidget* parent, const TSkyLayers& layers);
  TSkyDrawing(const TSkyDrawing&) = delete;
  TSkyDrawing& operator=(const TSkyDrawing&) = delete;
  // Lets go of the labels the drawings keep laid out.
  ~TSkyDrawing() override;

  // Repaints only what changed from the marks drawn.
  void SetMarks(const std::vector<TSkyMark>& marks);
  [[nodiscard]] const std::vector<TSkyMark>& Marks() const { return marks_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the background and the pieces were made for.
  struct TLaidFor {
    QSize Size;
    qreal Ratio = 1;
    QFont Font;
    friend bool operator==(const TLaidFor&, const TLaidFor&) = default;
  };
  [[nodiscard]] TLaidFor Now() const;

  TSkyLayers layers_;
  std::vector<TSkyMark> marks_;
  std::optional<TLaidFor> laidFor_;
  QPixmap background_;
  TSkyPieces pieces_;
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
