#pragma once

// A style that draws an edit box's panel (its sunken frame and background)
// as the application's style does, from the last few drawings it keeps of
// it. An edit box given a new reading repaints whole, and its smoothed,
// shaded frame costs most of that; the frame looks the same from tick to
// tick. Drawn over the window's colour, as the box stands on the form.

#include <QProxyStyle>
#include <QRect>
#include <cstddef>

#include "KeptDrawings.h"

class TKeptPanelStyle : public QProxyStyle {
 public:
  static constexpr std::size_t kKept = 4;

  // Draws as the style named `key` does (the application's).
  explicit TKeptPanelStyle(const QString& key);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  struct TLook {
    QSize Size;
    qreal Ratio = 1;
    int State = 0;
    qint64 Palette = 0;
    int LineWidth = 0;
    friend bool operator==(const TLook&, const TLook&) = default;
  };

  // Filled as the style draws, which it does in the const drawPrimitive.
  mutable TKeptDrawings<TLook, kKept> kept_;
};

// Gives `edit` a copy of the application's style that keeps its panel's
// drawings, owned by the edit box.
void KeepPanelDrawings(QWidget& edit);
