#include "SpeedSearch.h"

#include <chrono>
#include <string>

namespace {

// NMEA 0183 sentences are at most 82 characters: at the right speed a
// stretch three sentences long always holds a whole one.
constexpr std::size_t kBytesWithoutSentence = 3 * 82;
// A few bytes no NMEA text holds are a wrong speed, not a stray line error.
constexpr std::size_t kForeignBytes = 8;
// Only noise for this long at a found speed: the receiver's speed changed.
constexpr std::chrono::seconds kNoiseFor{3};

}  // namespace

TSpeedEvidence::TVerdict TSpeedEvidence::Take(std::string_view bytes) {
  const TLineTally tally = counter_.Take(bytes);
  since_.Bytes += tally.Bytes;
  since_.Sentences += tally.Sentences;
  since_.Foreign += tally.Foreign;
  if (since_.Sentences > 0) return TVerdict::Right;
  if (since_.Foreign >= kForeignBytes || since_.Bytes >= kBytesWithoutSentence) {
    return TVerdict::Wrong;
  }
  return TVerdict::Undecided;
}

void TSpeedEvidence::Restart() {
  counter_.Forget();
  since_ = {};
}

bool TSpeedWatch::Take(std::string_view bytes, TClock::TTime now) {
  const TLineTally tally = counter_.Take(bytes);
  if (tally.Sentences > 0) {
    noiseSince_.reset();
    return false;
  }
  // Silence, or text that may still end in a sentence, is no noise.
  if (tally.Foreign == 0 && tally.Bytes < kBytesWithoutSentence) return false;
  if (!noiseSince_) noiseSince_ = now;
  return now - *noiseSince_ >= kNoiseFor;
}

void TSpeedWatch::Restart() {
  counter_.Forget();
  noiseSince_.reset();
}
