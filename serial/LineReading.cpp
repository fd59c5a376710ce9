#include "LineReading.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kFewestGathered{250};
constexpr std::chrono::milliseconds kMostGathered{500};
constexpr std::int64_t kGatheredBytes = 2880;
constexpr std::int64_t kBitsPerCharacter = 10;  // start, 8 data bits, stop
// Nothing comes: the thread waits on the line itself, and wakes now and then
// all the same, should a line not tell it.
constexpr std::chrono::milliseconds kSilentFor{1000};
// A speed the device refuses is followed by the next after this pause, so
// that a device that refuses them all is not asked over and over at once.
constexpr std::chrono::milliseconds kAfterRefusal{20};

}  // namespace

std::chrono::milliseconds GatherFor(std::optional<std::int32_t> baud) {
  if (!baud || *baud <= 0) return kFewestGathered;
  const std::chrono::milliseconds filling{kGatheredBytes * kBitsPerCharacter * 1000 / *baud};
  return std::clamp(filling, kFewestGathered, kMostGathered);
}

TLineReading::TLineReading(TSerialDevice& device, TClock& clock, TReceiveBuffer& buffer,
                           const TLineSettings& onLine, TPlan plan, TNews news)
    : device_(device),
      clock_(clock),
      buffer_(buffer),
      plan_(plan),
      news_(std::move(news)),
      firstSpeed_(plan.FirstSpeed) {
  outcome_.OnTheLine = onLine;
  outcome_.Searching = plan.SearchFirst;
}

void TLineReading::Run(const std::stop_token& stop) {
  bool searching = plan_.SearchFirst;
  for (;;) {
    if (searching) {
      if (!Search(stop)) return;
      SetSearching(false);
      Restart();
    }
    do {
      device_.WaitForLine(kSilentFor);
      if (stop.stop_requested()) return;
      std::string bytes;
      if (!Take(bytes)) return;
      // Judged also when the speed is not watched: a sentence awaited is
      // told.
      const TSpeedTally& tally = Judged(bytes);
      searching = plan_.WatchSpeed && OnlyNoiseAtFoundSpeed(tally);
      const bool gather = !searching && !bytes.empty() && !news_.SentenceWanted();
      if (gather && !clock_.Sleep(Gathering(), stop)) return;
    } while (!searching);
    SetSearching(true);
  }
}

// The speed the plan names first, once; the speed the line is at, as it
// is; then the others in the order they are searched in. Each is judged by
// what the line brings as it comes, so that noise gives way to the next at
// once, also within one burst of the receiver's.
std::chrono::milliseconds TLineReading::Gathering() const {
  return GatherFor(device_.HasSpeed() ? std::optional(Outcome().OnTheLine.Baud) : std::nullopt);
}

bool TLineReading::Search(const std::stop_token& stop) {
  std::vector<std::int32_t> order;
  const auto add = [&order](std::int32_t speed) {
    if (std::find(order.begin(), order.end(), speed) == order.end()) order.push_back(speed);
  };
  if (const std::optional<std::int32_t> first = std::exchange(firstSpeed_, std::nullopt)) {
    add(*first);
  }
  add(Outcome().OnTheLine.Baud);
  for (const std::int32_t speed : kSearchedSpeeds) add(speed);
  for (std::size_t next = 0;; next = (next + 1) % order.size()) {
    const TLineSettings onLine = Outcome().OnTheLine;
    const std::optional<bool> right =
        onLine.Baud == order[next] ? Judge(stop) : Try(onLine.AtSpeed(order[next]), stop);
    if (!right) return false;
    if (*right) return true;
  }
}

std::optional<bool> TLineReading::Try(const TLineSettings& settings, const std::stop_token& stop) {
  try {
    device_.Apply(settings, Outcome().OnTheLine);
  } catch (const EDeviceFailure&) {
    // A speed the device refuses is not the receiver's.
    if (!clock_.Sleep(kAfterRefusal, stop)) return std::nullopt;
    return false;
  }
  {
    const std::lock_guard held(lock_);
    outcome_.OnTheLine = settings;
  }
  // What waits on the line came at the speed before.
  device_.Discard();
  return Judge(stop);
}

std::optional<bool> TLineReading::Judge(const std::stop_token& stop) {
  Restart();
  for (;;) {
    std::string bytes;
    if (!Take(bytes)) return std::nullopt;
    switch (VerdictAtTriedSpeed(Judged(bytes))) {
      case TSpeedVerdict::Right:
        return true;
      case TSpeedVerdict::Wrong:
        return false;
      case TSpeedVerdict::Undecided:
        break;
    }
    device_.WaitForLine(kSilentFor);
    if (stop.stop_requested()) return std::nullopt;
  }
}

const TSpeedTally& TLineReading::Judged(std::string_view bytes) {
  const TLineTally read = counter_.Take(bytes);
  tally_ = Added(tally_, read, clock_.Now());
  if (read.Sentences > 0) news_.SentenceCame();
  return tally_;
}

void TLineReading::Restart() {
  counter_.Forget();
  tally_ = {};
}

bool TLineReading::Take(std::string& bytes) {
  const std::optional<std::string> loss = device_.Read(bytes);
  buffer_.Keep(bytes);
  if (!loss) return true;
  // Let go of it at once, so that the system can give a receiver plugged
  // back in the same name.
  device_.Close();
  const std::lock_guard held(lock_);
  outcome_.Lost = loss;
  return false;
}

void TLineReading::SetSearching(bool searching) {
  {
    const std::lock_guard held(lock_);
    outcome_.Searching = searching;
  }
  news_.SpeedChanged();
}

TLineReading::TOutcome TLineReading::Outcome() const {
  const std::lock_guard held(lock_);
  return outcome_;
}
