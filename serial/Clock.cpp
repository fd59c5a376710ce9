#include "Clock.h"

#include <condition_variable>
#include <mutex>

namespace {

class TSystemClock final : public TClock {
 public:
  [[nodiscard]] TTime Now() const override { return std::chrono::steady_clock::now(); }

  bool Sleep(std::chrono::milliseconds span, std::stop_token stop) override {
    std::mutex lock;
    std::condition_variable_any woken;
    std::unique_lock held(lock);
    woken.wait_for(held, stop, span, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

std::shared_ptr<TClock> SystemClock() {
  static const auto clock = std::make_shared<TSystemClock>();
  return clock;
}
