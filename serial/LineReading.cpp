#include "LineReading.h"

#include <chrono>
#include <utility>

namespace {

// Noise at a wrong speed shows within milliseconds, so the next speed is
// tried while the receiver's burst of a second's sentences still goes on; a
// silent line is looked at less often, as it says nothing.
constexpr std::chrono::milliseconds kLookEvery{20};
constexpr std::chrono::milliseconds kLookAtSilence{100};
// A quarter of a second of a 115200-baud line fits in 4 KiB.
constexpr std::chrono::milliseconds kReadEvery{250};

}  // namespace

TLineReading::TLineReading(TSerialDevice& device, TClock& clock, TReceiveBuffer& buffer,
                           const TLineSettings& onLine, TPlan plan,
                           std::function<void()> speedChanged)
    : device_(device),
      clock_(clock),
      buffer_(buffer),
      plan_(plan),
      speedChanged_(std::move(speedChanged)) {
  outcome_.OnTheLine = onLine;
  outcome_.Searching = plan.SearchFirst;
}

void TLineReading::Run(const std::stop_token& stop) {
  bool searching = plan_.SearchFirst;
  for (;;) {
    if (searching) {
      if (!Search(stop)) return;
      SetSearching(false);
      watch_.Restart();
    }
    do {
      if (!clock_.Sleep(kReadEvery, stop)) return;
      std::string bytes;
      if (!Take(bytes)) return;
      searching = plan_.WatchSpeed && watch_.Take(bytes, clock_.Now());
    } while (!searching);
    SetSearching(true);
  }
}

bool TLineReading::Search(const std::stop_token& stop) {
  for (std::size_t next = 0;; next = (next + 1) % kSearchedSpeeds.size()) {
    const std::optional<bool> right = Try(Outcome().OnTheLine.AtSpeed(kSearchedSpeeds[next]), stop);
    if (!right) return false;
    if (*right) return true;
  }
}

std::optional<bool> TLineReading::Try(const TLineSettings& settings, const std::stop_token& stop) {
  try {
    device_.Apply(settings, Outcome().OnTheLine);
  } catch (const EDeviceFailure&) {
    // A speed the device refuses is not the receiver's.
    if (!clock_.Sleep(kLookEvery, stop)) return std::nullopt;
    return false;
  }
  {
    const std::lock_guard held(lock_);
    outcome_.OnTheLine = settings;
  }
  // What waits on the line came at the speed before.
  device_.Discard();
  evidence_.Restart();
  for (;;) {
    std::string bytes;
    if (!Take(bytes)) return std::nullopt;
    switch (evidence_.Take(bytes)) {
      case TSpeedEvidence::TVerdict::Right:
        return true;
      case TSpeedEvidence::TVerdict::Wrong:
        return false;
      case TSpeedEvidence::TVerdict::Undecided:
        break;
    }
    if (!clock_.Sleep(bytes.empty() ? kLookAtSilence : kLookEvery, stop)) return std::nullopt;
  }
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
  speedChanged_();
}

TLineReading::TOutcome TLineReading::Outcome() const {
  const std::lock_guard held(lock_);
  return outcome_;
}
