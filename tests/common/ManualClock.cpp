/*
 * Keeps a time that moves when Advance is called; Sleep and WaitForSleep wait on one condition
 * variable for changes to it or to the count of sleeps.
 */
#include "ManualClock.h"

#include <thread>

TClock::TTime TManualClock::Now() const {
  const std::lock_guard held(lock_);
  return now_;
}

bool TManualClock::Sleep(std::chrono::milliseconds span, const std::stop_token& stop) {
  std::unique_lock held(lock_);
  const TTime wake = now_ + span;
  // Counted under the lock that fixed the wake-up, so a test that sees the count can advance past
  // it.
  ++sleeps_;
  changed_.notify_all();
  return changed_.wait(held, stop, [&] { return now_ >= wake; });
}

void TManualClock::Advance(std::chrono::milliseconds span) {
  {
    const std::lock_guard held(lock_);
    now_ += span;
  }
  changed_.notify_all();
}

int TManualClock::Sleeps() const {
  const std::lock_guard held(lock_);
  return sleeps_;
}

// `done` runs with the lock released, between waits of 1 ms, up to 60000 times.
bool TManualClock::WaitForSleep(int sleeps, const std::function<bool()>& done) const {
  // `done` looks at the control, which does not tell this clock.
  for (int i = 0; i < 60000; ++i) {
    {
      std::unique_lock held(lock_);
      if (changed_.wait_for(held, std::chrono::milliseconds(1), [&] { return sleeps_ > sleeps; })) {
        return true;
      }
    }
    if (done && done()) return true;
  }
  return false;
}
