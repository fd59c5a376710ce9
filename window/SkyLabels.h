#pragma once

// Where each satellite's label goes in the sky plot, on both platforms:
// beside its dot, on the first side where it covers no label placed before
// it and no other dot, and stays inside the plot. Two satellites a degree
// apart in the sky then keep both their names readable. Standard C++ only;
// in the drawing's own units (pixels).

#include <vector>

struct TSkyBox {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  [[nodiscard]] bool Overlaps(const TSkyBox& other) const;
  [[nodiscard]] bool Inside(const TSkyBox& area) const;
  friend bool operator==(const TSkyBox&, const TSkyBox&) = default;
};

struct TSkyLabel {
  double X = 0;  // the dot's centre
  double Y = 0;
  double Width = 0;  // the label's text
  double Height = 0;
};

// A box for each label, in their order; `dot` is the dots' radius, `gap` the
// space between a dot and its label. Where every side is taken, the label
// goes to the right of its dot, or to its left where the right leaves the
// area, as it would with no other satellite near.
std::vector<TSkyBox> PlaceSkyLabels(const std::vector<TSkyLabel>& labels, double dot, double gap,
                                    const TSkyBox& area);
