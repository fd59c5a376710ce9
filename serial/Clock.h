#pragma once

// The time the serial control's own thread goes by: the system's steady clock
// in the program, a clock a test moves itself in the tests.

#include <chrono>
#include <memory>
#include <stop_token>

class TClock {
 public:
  using TTime = std::chrono::steady_clock::time_point;

  virtual ~TClock() = default;
  [[nodiscard]] virtual TTime Now() const = 0;
  // Waits `span`, or less when `stop` is asked for: false then.
  virtual bool Sleep(std::chrono::milliseconds span, const std::stop_token& stop) = 0;
};

std::shared_ptr<TClock> SystemClock();
