#include "BandedStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

template <class Draw>
void TBandedStyle::InBands(QPainter* painter, const QRect& area, Draw draw) const {
  if (painter == nullptr || inBand_ || area.height() <= kBandRows) {
    draw();
    return;
  }
  inBand_ = true;
  for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
    painter->save();
    painter->setClipRect(
        QRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top)),
        Qt::IntersectClip);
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
  style->setParent(&widget);
  widget.setStyle(style);
}
