#include "Reopening.h"

#include <chrono>

TReopening::TReopening(TSerialDevice& device, TClock& clock, const TLineSettings& settings)
    : device_(device), clock_(clock), settings_(settings) {}

// A receiver plugged back in is found well before the next tick; how soon
// the next attempt comes is the device's to say.
void TReopening::Run(const std::stop_token& stop) {
  int failed = 0;
  do {
    TLineSettings settings;
    {
      const std::lock_guard held(lock_);
      settings = settings_;
    }
    std::exception_ptr failure;
    try {
      device_.Reopen(settings);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard held(lock_);
    if (!failure) {
      // Stopped while it opened: the control no longer waits for it.
      if (stop.stop_requested()) {
        device_.Close();
      } else {
        outcome_.OpenedAt = settings;
      }
      return;
    }
    outcome_.Failure = failure;
    ++failed;
  } while (clock_.Sleep(device_.RetryAfter(failed), stop));
}

void TReopening::SetSettings(const TLineSettings& settings) {
  const std::lock_guard held(lock_);
  settings_ = settings;
}

TReopening::TOutcome TReopening::Outcome() const {
  const std::lock_guard held(lock_);
  return outcome_;
}
