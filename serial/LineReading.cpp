#include "LineReading.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// A quarter of a second of a 115200-baud line fits in 4 KiB: what comes is
// gathered for that long between two reads.
constexpr std::chrono::milliseconds kReadEvery{250};
// Nothing comes: the thread waits on the line itself, and wakes now and then
// all the same, should a line not tell it.
constexpr std::chrono::milliseconds kSilentFor{1000};
// A speed the device refuses is followed by the next after this pause, so
// that a device that refuses them all is not asked over and over at once.
constexpr std::chrono::milliseconds kAfterRefusal{20};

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
      Restart();
    }
    do {
      device_.WaitForLine(kSilentFor);
      if (stop.stop_requested()) return;
      std::string bytes;
      if (!Take(bytes)) return;
      searching = plan_.WatchSpeed && OnlyNoiseAtFoundSpeed(Judged(bytes));
      if (!searching && !bytes.empty() && !clock_.Sleep(kReadEvery, stop)) return;
    } while (!searching);
    SetSearching(true);
  }
}

// The speed the line is at first, as it is; then the others in the order
// they are searched in. Each is judged by what the line brings as it comes,
// so that noise gives way to the next at once, also within one burst of the
// receiver's.
bool TLineReading::Search(const std::stop_token& stop) {
  const TLineSettings first = Outcome().OnTheLine;
  std::vector<std::int32_t> order{first.Baud};
  std::copy_if(kSearchedSpeeds.begin(), kSearchedSpeeds.end(), std::back_inserter(order),
               [&](std::int32_t speed) { return speed != first.Baud; });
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
  tally_ = Added(tally_, counter_.Take(bytes), clock_.Now());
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
  speedChanged_();
}

TLineReading::TOutcome TLineReading::Outcome() const {
  const std::lock_guard held(lock_);
  return outcome_;
}
