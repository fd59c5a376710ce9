#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "Source.h"

// `body`, the text between '$' and '*', as a whole sentence: '$', the body,
// its checksum and CR LF.
std::string WithChecksum(std::string_view body);

// Where the receiver is and how it moves, as the sentences write it.
struct TFix {
  char Time[32];  // hhmmss.ss
  char Date[32];  // ddmmyy
  char Lat[48];   // ddmm.mmmm, north
  char Lon[48];   // dddmm.mmmm, east
  double Speed;   // knots
  double Course;  // degrees from true north
};

// The receiver at `now`, `elapsed` seconds since the start placing it on its
// circle near Taipei (one round an hour, 0.3' across).
TFix FixAt(std::time_t now, double elapsed);

// One second's sentences for `now`, each with its checksum and CR LF.
using TMakeSecond = std::string (*)(std::time_t now, double elapsed);

// A GPS receiver of old: GGA and RMC.
std::string MakeFixPair(std::time_t now, double elapsed);

// The second of the system clock a burst sent now is for: the nearest, since
// it goes out just after a whole second. time() reads a coarse clock that
// may still show the second before, which would stamp two seconds alike.
std::time_t SecondOfBurst();

// The receiver with a fix, circling: a second's sentences every second.
class TCirclingFix : public TSource {
 public:
  explicit TCirclingFix(TMakeSecond make) : make_(make) {}

  TOutcome SendNextSecond(const TSend& send) override;

 private:
  TMakeSecond make_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
