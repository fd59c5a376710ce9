#pragma once

// A scroll bar that is redrawn only when what it shows changed, and then
// from its last few drawings where one shows the same. A memo's layout,
// told of a new text, first counts each line once and then, as it lays the
// lines out, the lines they wrap into: its scroll bar's range goes to the
// count and back at every read, and a plain scroll bar is redrawn each
// time, looking as it did. This one waits until the event loop comes round
// and compares what it would show with what it drew. A memo whose text
// fits shows a full slider whatever its page step, and reads of a receiver
// come back to the same few heights: either way, nothing is drawn again.
// Hovering and pressing redraw it at once, as before, drawn anew.

#include <QPixmap>
#include <QScrollBar>
#include <QSize>
#include <cstddef>

#include "KeptDrawings.h"

class TSteadyScrollBar : public QScrollBar {
 public:
  explicit TSteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The drawings kept, each a few kilobytes.
  static constexpr std::size_t kKept = 8;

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
  // What a drawing of the bar depends on, beside what it shows.
  struct TLook {
    TShown Shown;
    QSize Size;
    qreal Ratio = 1;
    qint64 Palette = 0;
    bool Active = false;
    friend bool operator==(const TLook&, const TLook&) = default;
  };

  [[nodiscard]] TShown Now() const;
  [[nodiscard]] TLook LookNow() const;
  void RedrawIfChanged();
  // The bar as the style draws it, from the kept drawings or drawn anew
  // into the place of the one drawn longest ago.
  const QPixmap& Drawing();

  TShown drawn_;
  bool drawnOnce_ = false;
  bool checking_ = false;
  TKeptDrawings<TLook, kKept> kept_;
};
