#include "SteadyScrollBar.h"

#include <QMetaObject>

TSteadyScrollBar::TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TSteadyScrollBar::TShown TSteadyScrollBar::Now() const {
  return {minimum(), maximum(), pageStep(), sliderPosition(), isEnabled()};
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

void TSteadyScrollBar::paintEvent(QPaintEvent* event) {
  drawn_ = Now();
  drawnOnce_ = true;
  QScrollBar::paintEvent(event);
}
