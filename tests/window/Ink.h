#pragma once

// What a person sees of the text in a rendered control: where its ink is
// and how dark it came out.

#include <QColor>
#include <QImage>
#include <QRect>

// The colour most pixels of `area` in `image` have: the control's own
// background behind its text.
QColor BackgroundOf(const QImage& image, const QRect& area);

// The smallest rectangle holding every pixel of `area` that differs from
// `background`; empty when there is none.
QRect InkBounds(const QImage& image, const QRect& area, QColor background);

// Contrast of two colours by their relative luminance (sRGB), as the web's
// accessibility guidelines define it, less one: 0 for equal colours, 20 for
// black on white.
double Contrast(QColor a, QColor b);

// How well the text in `area` keeps the contrast of the colour it is drawn
// in. Glyph pixels are those that differ from the background; the darkest
// fifth of them are the cores of the strokes. Score: their mean contrast
// against the background over that of `ink`; 1 when the cores are drawn in
// the full colour, well below when anti-aliasing has washed them out.
struct TInkScore {
  double Score = 0;
  int GlyphPixels = 0;
  QColor Cores;  // the cores' mean colour
};
TInkScore ScoreInk(const QImage& image, const QRect& area, QColor ink);
