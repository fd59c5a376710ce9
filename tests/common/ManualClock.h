#pragma once

// A clock the test moves itself: the serial control's thread sleeps on it
// until the test moves time past its wake-up, or the sleep is stopped. So
// a test says exactly when the next attempt or look comes.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

#include "Clock.h"

class TManualClock final : public TClock {
 public:
  [[nodiscard]] TTime Now() const override;
  bool Sleep(std::chrono::milliseconds span, const std::stop_token& stop) override;

  // Moves time on by `span`, waking the sleeps it passes.
  void Advance(std::chrono::milliseconds span);
  // How many sleeps have begun.
  [[nodiscard]] int Sleeps() const;
  // Waits until more than `sleeps` sleeps have begun, or `done` holds;
  // bounded, for a hang, not timed. False when neither came.
  bool WaitForSleep(int sleeps, const std::function<bool()>& done = {}) const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable_any changed_;
  TTime now_{};
  int sleeps_ = 0;
};
