#pragma once

// Where a fixed-size label's one-line caption goes, judged by its ink (the
// pixels its characters draw) rather than its line. The form sizes its title
// labels to a Ming face's character cell, which has no room above the
// characters; a stand-in face with a taller line puts its characters lower,
// and their bottoms would be cut off. Each platform measures the ink.

// A caption's ink, in pixels below the top of its line, and the line's
// height.
struct TCaptionInk {
  double Top;
  double Bottom;
  double LineHeight;
};

// Whether the caption keeps more of its ink inside a label `room` pixels high
// with its line centred on the label than with it at the label's top.
// Measured ink is a little larger than the pixels drawn, so the two places
// are compared rather than held to the label. No ink: the top stays.
bool CentredFitsBetter(const TCaptionInk& ink, double room);
