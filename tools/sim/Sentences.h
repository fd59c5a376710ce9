#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "Source.h"

// One second's GGA and RMC sentences for `now`, each with its checksum and
// CR LF; `elapsed` seconds since the start place the receiver on its circle
// near Taipei (one round an hour, 0.3' across).
std::string MakeFixPair(std::time_t now, double elapsed);

// The receiver with a fix, circling: a pair of sentences every second.
class TCirclingFix : public TSource {
 public:
  TOutcome SendNextSecond(const TSend& send) override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
