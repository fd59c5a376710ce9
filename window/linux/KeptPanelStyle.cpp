#include "KeptPanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

TKeptPanelStyle::TKeptPanelStyle(const QString& key) : QProxyStyle(key) {}

void TKeptPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  // Only a box's own panel at its place: a drawing into a painter moved or
  // scaled, or of another element, is drawn as the style draws it.
  if (element != PE_PanelLineEdit || frame == nullptr || widget == nullptr || painter == nullptr ||
      option->rect != widget->rect() || !painter->transform().isIdentity()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const qreal ratio = painter->device()->devicePixelRatioF();
  const TLook look{option->rect.size(), ratio, static_cast<int>(option->state),
                   option->palette.cacheKey(), frame->lineWidth};
  ++draws_;
  auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TDrawing& drawing) {
    return !drawing.Pixels.isNull() && drawing.Look == look;
  });
  if (found == kept_.end()) {
    found = std::min_element(kept_.begin(), kept_.end(),
                             [](const TDrawing& a, const TDrawing& b) { return a.Used < b.Used; });
    QPixmap pixels(look.Size * ratio);
    pixels.setDevicePixelRatio(ratio);
    // What the box stands on: the window's colour.
    pixels.fill(widget->parentWidget() != nullptr
                    ? widget->parentWidget()->palette().color(QPalette::Window)
                    : option->palette.color(QPalette::Window));
    QPainter onPixels(&pixels);
    onPixels.setRenderHints(painter->renderHints());
    QProxyStyle::drawPrimitive(element, option, &onPixels, widget);
    onPixels.end();
    *found = {look, pixels, 0};
  }
  found->Used = draws_;
  painter->drawPixmap(option->rect.topLeft(), found->Pixels);
}

void KeepPanelDrawings(QWidget& edit) {
  auto* style = new TKeptPanelStyle(QApplication::style()->name());
  style->setParent(&edit);
  edit.setStyle(style);
}
