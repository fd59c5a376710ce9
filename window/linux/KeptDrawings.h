#pragma once

// The last few drawings of a control, each kept with the look it was drawn
// for: what the control's drawing depends on, compared whole. A look not
// kept is drawn anew into the place of the one used longest ago.

#include <QPixmap>
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

template <typename TLook, std::size_t N>
class TKeptDrawings {
 public:
  // The drawing kept for `look`, or the one `draw()` returns for it, kept
  // from now on in place of the one used longest ago.
  template <typename TDraw>
  const QPixmap& Find(const TLook& look, TDraw&& draw) {
    ++uses_;
    // A place holding no pixels, as one never drawn into, matches no look.
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TDrawing& drawing) {
      return !drawing.Pixels.isNull() && drawing.Look == look;
    });
    if (found == kept_.end()) {
      found =
          std::min_element(kept_.begin(), kept_.end(),
                           [](const TDrawing& a, const TDrawing& b) { return a.Used < b.Used; });
      *found = {look, std::forward<TDraw>(draw)(), 0};
    }
    found->Used = uses_;
    return found->Pixels;
  }

 private:
  struct TDrawing {
    TLook Look;
    QPixmap Pixels;
    unsigned Used = 0;  // when it was last used, on this cache's own count
  };

  std::array<TDrawing, N> kept_;
  unsigned uses_ = 0;
};
