#include "CaptionInk.h"

#include <algorithm>

bool CentredFitsBetter(const TCaptionInk& ink, double room) {
  if (ink.Bottom <= ink.Top) return false;
  const double outAtTop = std::max(0.0, ink.Bottom - room);
  // Centred, the line gives up the room above its characters and below them
  // alike.
  const double top = (room - ink.LineHeight) / 2;
  const double outCentred = std::max({0.0, -(top + ink.Top), top + ink.Bottom - room});
  return outCentred < outAtTop;
}
