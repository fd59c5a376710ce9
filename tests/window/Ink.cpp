/*
 * Measures how far drawn text stands out from its background, working on the rendered pixels
 * alone. ScoreInk first takes the background from BackgroundOf, then keeps the pixels that Differs
 * tells apart from it and ranks them by Contrast. InkBounds uses the same test, but its caller
 * supplies the background. Nothing is kept between calls.
 */
#include "Ink.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Pixels closer than this to the background are taken as background: the
// rounding of a raster engine, not ink.
constexpr int kInkThreshold = 8;

// One channel is enough: a difference of 8 is still background, 9 is ink.
bool Differs(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) > kInkThreshold ||
         std::abs(a.green() - b.green()) > kInkThreshold ||
         std::abs(a.blue() - b.blue()) > kInkThreshold;
}

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QColor c) {
  return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

}  // namespace

QColor BackgroundOf(const QImage& image, const QRect& area) {
  QHash<QRgb, int> counts;
  QRgb most = 0;
  int mostCount = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int count = ++counts[pixel];
      // Strictly greater, so on a tie the colour that reached the count first stays.
      if (count > mostCount) {
        mostCount = count;
        most = pixel;
      }
    }
  }
  return QColor(most);
}

QRect InkBounds(const QImage& image, const QRect& area, QColor background) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      // A null QRect united with a pixel gives that pixel, so bounds needs no first-hit case.
      if (Differs(image.pixelColor(x, y), background)) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

double Contrast(QColor a, QColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // Ordering the luminances makes the result the same whichever colour comes first.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) - 1.0;
}

TInkScore ScoreInk(const QImage& image, const QRect& area, QColor ink) {
  const QColor background = BackgroundOf(image, area);
  struct TGlyphPixel {
    double Contrast;
    QColor Colour;
  };
  std::vector<TGlyphPixel> glyph;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (Differs(c, background)) glyph.push_back({Contrast(c, background), c});
    }
  }
  TInkScore score;
  score.GlyphPixels = static_cast<int>(glyph.size());
  if (glyph.empty()) return score;
  // Strongest contrast first, so on a dark background the lightest pixels lead.
  std::sort(glyph.begin(), glyph.end(),
            [](const TGlyphPixel& a, const TGlyphPixel& b) { return a.Contrast > b.Contrast; });
  // Whole division: 23 glyph pixels give 4 cores, and 1 to 4 pixels would give none without the
  // minimum of one.
  const std::size_t cores = std::max<std::size_t>(1, glyph.size() / 5);
  double contrast = 0, red = 0, green = 0, blue = 0;
  for (std::size_t i = 0; i < cores; ++i) {
    contrast += glyph[i].Contrast;
    red += glyph[i].Colour.red();
    green += glyph[i].Colour.green();
    blue += glyph[i].Colour.blue();
  }
  const auto n = static_cast<double>(cores);
  score.Score = contrast / n / Contrast(ink, background);
  score.Cores =
      QColor(static_cast<int>(std::lround(red / n)), static_cast<int>(std::lround(green / n)),
             static_cast<int>(std::lround(blue / n)));
  return score;
}
