/*
 * Places labels greedily in input order: each tries eight boxes around its dot and keeps the first
 * that fits. Dots block labels from the start, a label's box only once it is chosen. A chosen box
 * is never moved, so earlier labels get the better sides.
 */
#include "SkyLabels.h"

#include <array>
#include <cstddef>

// Strict comparisons keep boxes that only share an edge apart: 0 to 10 and 10 to 20 do not
// overlap.
bool TSkyBox::Overlaps(const TSkyBox& other) const {
  return Left < other.Left + other.Width && other.Left < Left + Width &&
         Top < other.Top + other.Height && other.Top < Top + Height;
}

bool TSkyBox::Inside(const TSkyBox& area) const {
  return Left >= area.Left && Top >= area.Top && Left + Width <= area.Left + area.Width &&
         Top + Height <= area.Top + area.Height;
}

namespace {

// Right of the dot first, as a label reads best; then left, above, below,
// and the four corners.
std::array<TSkyBox, 8> Sides(const TSkyLabel& l, double dot, double gap) {
  // Only the four straight sides keep the gap; with dot 3 and gap 2 they start 5 from the centre,
  // the corners 3.
  const double near = dot + gap;
  const double w = l.Width;
  const double h = l.Height;
  return {{
      {l.X + near, l.Y - h / 2, w, h},
      {l.X - near - w, l.Y - h / 2, w, h},
      {l.X - w / 2, l.Y - near - h, w, h},
      {l.X - w / 2, l.Y + near, w, h},
      {l.X + dot, l.Y - dot - h, w, h},
      {l.X + dot, l.Y + dot, w, h},
      {l.X - dot - w, l.Y - dot - h, w, h},
      {l.X - dot - w, l.Y + dot, w, h},
  }};
}

}  // namespace

std::vector<TSkyBox> PlaceSkyLabels(const std::vector<TSkyLabel>& labels, double dot, double gap,
                                    const TSkyBox& area) {
  std::vector<TSkyBox> dots;
  dots.reserve(labels.size());
  for (const TSkyLabel& l : labels) dots.push_back({l.X - dot, l.Y - dot, 2 * dot, 2 * dot});
  std::vector<TSkyBox> placed;
  placed.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::array<TSkyBox, 8> sides = Sides(labels[i], dot, gap);
    const auto clear = [&](const TSkyBox& box) {
      if (!box.Inside(area)) return false;
      for (const TSkyBox& label : placed) {
        if (box.Overlaps(label)) return false;
      }
      for (std::size_t other = 0; other < dots.size(); ++other) {
        if (other != i && box.Overlaps(dots[other])) return false;
      }
      return true;
    };
    const TSkyBox* chosen = nullptr;
    for (const TSkyBox& side : sides) {
      if (clear(side)) {
        chosen = &side;
        break;
      }
    }
    if (chosen == nullptr) {
      // Only the right edge decides: in an area from 0 to 100, a label 20 wide starting at 95
      // would end at 115, so it goes left.
      chosen = sides[0].Left + sides[0].Width <= area.Left + area.Width ? &sides[0] : &sides[1];
    }
    placed.push_back(*chosen);
  }
  return placed;
}
