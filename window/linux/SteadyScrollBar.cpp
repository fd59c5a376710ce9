#include "SteadyScrollBar.h"

#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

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
  ++paints_;
  auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TDrawing& drawing) {
    return !drawing.Pixels.isNull() && drawing.Look == look;
  });
  if (found == kept_.end()) {
    found = std::min_element(kept_.begin(), kept_.end(),
                             [](const TDrawing& a, const TDrawing& b) { return a.Used < b.Used; });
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
    *found = {look, pixels, 0};
  }
  found->Used = paints_;
  return found->Pixels;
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
