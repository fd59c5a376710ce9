#include "Clock.h"

#include <condition_variable>
#include <mutex>

namespace {

class TSystemClock final : public TClock {
 public:
  [[nodiscard]] TTime Now() const override { return std::chrono::steady_clock::now(); }

  // Only a stop wakes a sleep early; sleeps share the clock's wake-up.
  bool Sleep(std::chrono::milliseconds span, const std::stop_token& stop) override {
    std::unique_lock held(lock_);
    woken_.wait_for(held, stop, span, [] { return false; });
    return !stop.stop_requested();
  }

 private:
  std::mutex lock_;
  std::condition_variable_any woken_;
};

}  // namespace

std::shared_ptr<TClock> SystemClock() {
  static const auto clock = std::make_shared<TSystemClock>();
  return clock;
}
