/*
 * Repeats a control's whole drawing once per band of rows, each time under a different clip. The
 * three overrides hand their base-class call to one shared loop, and a flag on the style tells
 * that loop when a call comes from inside a band.
 */
#include "BandedStyle.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QStyleOption>
#include <QTransform>
#include <QWidget>
#include <algorithm>

template <class Draw>
void TBandedStyle::InBands(QPainter* painter, const QRect& area, Draw draw) const {
  if (painter == nullptr || inBand_ || area.height() <= kBandRows) {
    draw();
    return;
  }
  // What of the device this paint may touch: the bands outside it are left
  // out, as the clip would leave out all they draw.
  const QPaintEngine* engine = painter->paintEngine();
  // An empty region here means no known limit, so no band is skipped.
  const QRegion reach = engine != nullptr ? engine->systemClip() : QRegion();
  const QTransform toDevice = painter->deviceTransform();
  inBand_ = true;
  for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
    // A QRect's bottom is its last row, hence the + 1: rows 0 to 19 give bands of 8, 8 and 4.
    const QRect band(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top));
    if (!reach.isEmpty() && !reach.intersects(toDevice.mapRect(band))) continue;
    painter->save();
    // Intersecting keeps the caller's own clip; without the restore below, the next band would
    // meet this one and come out empty.
    painter->setClipRect(band, Qt::IntersectClip);
    draw();
    painter->restore();
  }
  inBand_ = false;
}

TBandedStyle::TBandedStyle(const QString& key) : QProxyStyle(key) {}

void TBandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  InBands(painter, option->rect,
          [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

void TBandedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  InBands(painter, option->rect,
          [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void TBandedStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  InBands(painter, option->rect,
          [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void DrawInBands(QWidget& widget) {
  auto* style = new TBandedStyle(QApplication::style()->name());
  // setStyle takes no ownership, so the parent is what deletes the style.
  style->setParent(&widget);
  widget.setStyle(style);
}
