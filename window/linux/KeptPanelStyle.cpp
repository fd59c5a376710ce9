#include "KeptPanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QWidget>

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
  const QPixmap& drawing = kept_.Find(look, [&] {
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
    return pixels;
  });
  painter->drawPixmap(option->rect.topLeft(), drawing);
}

void KeepPanelDrawings(QWidget& edit) {
  auto* style = new TKeptPanelStyle(QApplication::style()->name());
  style->setParent(&edit);
  edit.setStyle(style);
}
