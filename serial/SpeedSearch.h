#pragma once

// Finding the receiver's line speed from what the line brings: the speed at
// which a whole checksummed sentence of any kind arrives is the receiver's.
// At another speed a UART turns the line into noise; a silent line says
// nothing, so the speed tried is kept through quiet seconds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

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
  // The others, slowest first from the end.
  std::size_t last = order.size();
  for (const std::int32_t speed : kReceiverSpeeds) {
    if (std::find(kMostUsedSpeeds.begin(), kMostUsedSpeeds.end(), speed) == kMostUsedSpeeds.end()) {
      order.at(--last) = speed;
    }
  }
  return order;
}();

// What the line has brought at the speed it is at, since that speed was set.
struct TSpeedTally {
  // Whole checksummed sentences.
  std::size_t Sentences = 0;
  // Bytes, and bytes no NMEA text holds, since the speed was set or, once a
  // sentence came, since the last one.
  std::size_t Bytes = 0;
  std::size_t Foreign = 0;
  // Since the speed was set or the last sentence came: when what came
  // first looked like another speed's noise, and when noise last came.
  std::optional<TClock::TTime> NoiseSince;
  TClock::TTime LastNoise{};

  bool operator==(const TSpeedTally&) const = default;
};

// `tally` with what one read brought at `now` (as TLineCounter counts it).
TSpeedTally Added(TSpeedTally tally, const TLineTally& read, TClock::TTime now);

enum class TSpeedVerdict { Undecided, Right, Wrong };

// At a speed tried: right once a whole sentence came, wrong once what came
// is noise, undecided while the line is silent or its text may still end in
// a sentence.
TSpeedVerdict VerdictAtTriedSpeed(const TSpeedTally& tally);

// At the speed found: only noise has come for long enough that the receiver
// must have been set to another speed. Silence between the noise neither
// ends it nor counts towards it.
bool OnlyNoiseAtFoundSpeed(const TSpeedTally& tally);
