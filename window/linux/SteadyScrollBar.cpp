#include "SteadyScrollBar.h"

#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TSteadyScrollBar::TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TSteadyScrollBar::TShown TSteadyScrollBar::Now() const {
  // With nothing to scroll the slider fills the groove at any page step.
  if (minimum() == maximum()) return {minimum(), maximum(), 0, minimum(), isEnabled()};
  return {minimum(), maximum(), pageStep(), sliderPosition(), isEnabled()};
}

TSteadyScrollBar::TLook TSteadyScrollBar::LookNow() const {
  return {Now(), size(), devicePixelRatioF(), palette().cacheKey(), isActiveWindow()};
}

void TSteadyScrollBar::sliderChange(SliderChange change) {
  // A change of orientation changes every pixel; a drag is drawn as it goes.
  if (change == SliderOrientationChange || isSliderDown() || !drawnOnce_) {
    QScrollBar::sliderChange(change);
    return;
  }
  if (checking_) return;
  checking_ = true;
  QMetaObject::invokeMethod(
      this, [this] { RedrawIfChanged(); }, Qt::QueuedConnection);
}

void TSteadyScrollBar::RedrawIfChanged() {
  checking_ = false;
  if (Now() != drawn_) update();
}

const QPixmap& TSteadyScrollBar::Drawing() {
  const TLook look = LookNow();
  return kept_.Find(look, [&] {
    QPixmap pixels(look.Size * look.Ratio);
    pixels.setDevicePixelRatio(look.Ratio);
    // What the bar is drawn over when it paints itself: its parent's
    // background, in the window's colour.
    pixels.fill(palette().color(QPalette::Window));
    QPainter painter(&pixels);
    // As the scroll bar paints itself with the pointer away and no part
    // pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.end();
    return pixels;
  });
}

void TSteadyScrollBar::paintEvent(QPaintEvent* event) {
  drawn_ = Now();
  drawnOnce_ = true;
  // Under the pointer or pressed, a part of the bar is lit or sunk.
  if (underMouse() || isSliderDown() || QWidget::mouseGrabber() == this) {
    QScrollBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, Drawing());
}
