#pragma once

// A style that draws a control as the application's style does, a band of
// rows at a time. Qt's raster engine splits a fill of more than a dozen or
// so rows (a scroll bar's groove, a frame's side) across its drawing
// threads and waits for them: thread wake-ups and a wait of the window's
// thread for each piece, dozens a second for a memo's scroll bar redrawn at
// each tick, for a few thousand pixels. Each band is clipped to whole rows,
// so the pixels are the same.

#include <QProxyStyle>

class TBandedStyle : public QProxyStyle {
 public:
  // Rows a band holds: under the raster engine's 96, with room for the two
  // spans a row may take where an edge is drawn smooth.
  static constexpr int kBandRows = 8;

  // Draws as the style named `key` does (the application's).
  explicit TBandedStyle(const QString& key);

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;

 private:
  // Calls `draw` once for each band of `area`, the painter clipped to it;
  // a drawing inside another's band (the style draws a control's parts
  // through itself) is drawn whole within that band.
  template <class Draw>
  void InBands(QPainter* painter, const QRect& area, Draw draw) const;

  mutable bool inBand_ = false;
};

// Gives `widget` (not its children) a banded copy of the application's
// style, owned by the widget.
void DrawInBands(QWidget& widget);
