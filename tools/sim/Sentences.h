#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "Source.h"

// One second's sentences for `now`, each with its checksum and CR LF;
// `elapsed` seconds since the start place the receiver on its circle near
// Taipei (one round an hour, 0.3' across).
using TMakeSecond = std::string (*)(std::time_t now, double elapsed);

// A GPS receiver of old: GGA and RMC.
std::string MakeFixPair(std::time_t now, double elapsed);

// A GNSS receiver of today, GPS and GLONASS: RMC, VTG, GGA, two GSA (one a
// system), the GSV of the satellites in view of each system, and GLL.
std::string MakeFixSet(std::time_t now, double elapsed);

// The receiver with a fix, circling: a second's sentences every second.
class TCirclingFix : public TSource {
 public:
  explicit TCirclingFix(TMakeSecond make) : make_(make) {}

  TOutcome SendNextSecond(const TSend& send) override;

 private:
  TMakeSecond make_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
