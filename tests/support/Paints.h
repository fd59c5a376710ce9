#pragma once

// Watches a widget's paints: how many came, and where they reached, to
// tell what a tick or a change repainted.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

class TPaints : public QObject {
 public:
  explicit TPaints(QWidget& widget) { widget.installEventFilter(this); }

  int Count = 0;
  QRegion Region;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Count;
      Region += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};
