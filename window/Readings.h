#pragma once

// Which control of the form shows which reading of a decoding pass, the same
// on every platform.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayUpdate.h"

struct TReading {
  // The control's name in the form ("Label11").
  std::string_view Control;
  // What it shows now.
  const std::string* Text;
  // The program's own text (UTF-8) rather than received bytes, which are
  // shown in the received text's encoding.
  bool OwnText;
  // Whether a caption names it on the form (a screen reader hears a change).
  bool Named;
};

// Every reading the update holds, in the order a tick writes them: fix
// state, satellites, latitude, hemisphere, longitude, local time, remainder.
// An absent field has no reading here: its control keeps what it shows.
std::vector<TReading> ReadingsOf(const TDisplayUpdate& update);

// The control whose text colour is the fix colour.
inline constexpr std::string_view kFixColorControl = "Label11";
