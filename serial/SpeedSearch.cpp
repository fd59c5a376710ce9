#include "SpeedSearch.h"

#include <chrono>

namespace {

// At the right speed any stretch two lines long holds a whole sentence.
constexpr std::size_t kBytesWithoutSentence = 2 * kMaxSentence;
// A few bytes no NMEA text holds are a wrong speed, not a stray line error.
constexpr std::size_t kForeignBytes = 8;
// Fewer do when they are a quarter or more of what came: at a wrong speed
// about half of the bytes are foreign from the first, in text a line error
// is one byte among many, and a character cut as the line opens is one or
// two.
constexpr std::size_t kFewForeignBytes = 3;
constexpr std::size_t kForeignShare = 4;
// Only noise for this long at a found speed: the receiver's speed changed.
constexpr std::chrono::seconds kNoiseFor{3};

bool LooksLikeNoise(const TSpeedTally& tally) {
  return tally.Foreign >= kForeignBytes ||
         (tally.Foreign >= kFewForeignBytes && tally.Foreign * kForeignShare >= tally.Bytes) ||
         tally.Bytes >= kBytesWithoutSentence;
}

}  // namespace

TSpeedTally Added(TSpeedTally tally, const TLineTally& read, TClock::TTime now) {
  if (read.Sentences > 0) {
    TSpeedTally after;
    after.Sentences = tally.Sentences + read.Sentences;
    return after;
  }
  tally.Bytes += read.Bytes;
  tally.Foreign += read.Foreign;
  if (read.Bytes > 0 && LooksLikeNoise(tally)) {
    if (!tally.NoiseSince) tally.NoiseSince = now;
    tally.LastNoise = now;
  }
  return tally;
}

TSpeedVerdict VerdictAtTriedSpeed(const TSpeedTally& tally) {
  if (tally.Sentences > 0) return TSpeedVerdict::Right;
  if (LooksLikeNoise(tally)) return TSpeedVerdict::Wrong;
  return TSpeedVerdict::Undecided;
}

bool OnlyNoiseAtFoundSpeed(const TSpeedTally& tally) {
  return tally.NoiseSince && tally.LastNoise - *tally.NoiseSince >= kNoiseFor;
}
