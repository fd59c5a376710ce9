#pragma once

// Finding the receiver's line speed from what the line brings: the speed at
// which a whole checksummed sentence of any kind arrives is the receiver's.
// At another speed a UART turns the line into noise; a silent line says
// nothing, so the speed tried is kept through quiet seconds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Clock.h"
#include "LineCounter.h"
#include "LineSettings.h"
#include "ReceiverSpeeds.h"

// The speeds receivers use most, tried first.
inline constexpr std::array<std::int32_t, 4> kMostUsedSpeeds{4800, 9600, 38400, 115200};
static_assert(std::all_of(kMostUsedSpeeds.begin(), kMostUsedSpeeds.end(), IsReceiverSpeed));

// The order the speeds are tried in: the most used first; then the others
// fastest first, since fast receivers send each second's sentences in a
// burst, so that each is looked at once a burst comes, and last the slow
// ones, whose noise never stops.
inline constexpr std::array<std::int32_t, kReceiverSpeeds.size()> kSearchedSpeeds = [] {
  std::array<std::int32_t, kReceiverSpeeds.size()> order{};
  std::size_t next = 0;
  for (const std::int32_t speed : kMostUsedSpeeds) order.at(next++) = speed;
  for (auto speed = kReceiverSpeeds.rbegin(); speed != kReceiverSpeeds.rend(); ++speed) {
    if (std::find(kMostUsedSpeeds.begin(), kMostUsedSpeeds.end(), *speed) ==
        kMostUsedSpeeds.end()) {
      order.at(next++) = *speed;
    }
  }
  return order;
}();

// What the text read at one speed says of it, since that speed was set.
class TSpeedEvidence {
 public:
  enum class TVerdict { Undecided, Right, Wrong };

  TVerdict Take(std::string_view bytes);
  void Restart();

 private:
  TLineCounter counter_;
  TLineTally since_;
};

// At a found speed: whether only noise has come for long enough that the
// receiver must have been set to another speed.
class TSpeedWatch {
 public:
  // True when the speed should be searched for again.
  bool Take(std::string_view bytes, TClock::TTime now);
  void Restart();

 private:
  TLineCounter counter_;
  std::optional<TClock::TTime> noiseSince_;
};
