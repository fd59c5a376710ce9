#pragma once

// Which control of the form shows which reading of a decoding pass, the same
// on every platform.

#include <string>
#include <string_view>
#include <vector>

#include "DisplayUpdate.h"

struct TReading {
  // The control's name in the form ("Label11").
  std::string_view Control;
  const std::string* Text;
  // The program's own text (UTF-8) rather than received bytes, which are
  // shown in the received text's encoding.
  bool OwnText;
  // The colour its text is drawn in from now on; null: it keeps its colour.
  const TColor* Color;
};

// Every reading the update holds, in the order a tick writes them: fix
// state (with its colour), satellites, latitude, hemisphere, longitude,
// local time, remainder. An absent field has no reading here: its control
// keeps what it shows.
std::vector<TReading> ReadingsOf(const TDisplayUpdate& update);
