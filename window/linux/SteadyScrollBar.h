#pragma once

// A scroll bar that is redrawn only when what it shows changed. A memo's
// layout, told of a new text, first counts each line once and then, as it
// lays the lines out, the lines they wrap into: its scroll bar's range goes
// to the count and back at every read, and a plain scroll bar is redrawn
// each time, looking as it did. This one waits until the event loop comes
// round and compares what it would show with what it drew. Hovering and
// pressing redraw it at once, as before.

#include <QScrollBar>

class TSteadyScrollBar : public QScrollBar {
 public:
  explicit TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TShown {
    int Minimum = 0;
    int Maximum = 0;
    int PageStep = 0;
    int Position = 0;
    bool Enabled = true;
    friend bool operator==(const TShown&, const TShown&) = default;
  };
  [[nodiscard]] TShown Now() const;
  void RedrawIfChanged();

  TShown drawn_;
  bool drawnOnce_ = false;
  bool checking_ = false;
};
