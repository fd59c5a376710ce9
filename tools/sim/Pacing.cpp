#include "Pacing.h"

#include <cerrno>
#include <cstddef>
#include <ctime>

#include "Stop.h"

namespace {

// 600 baud with 10 bits a character (start, 8 data, stop).
constexpr long kNanosPerChar = 1'000'000'000L / 60;

// Sleeps until `when` on `clock`; false when a stop signal came first.
bool SleepUntil(clockid_t clock, const timespec& when) {
  while (!StopAsked()) {
    const int rc = clock_nanosleep(clock, TIMER_ABSTIME, &when, nullptr);
    if (rc == 0) return !StopAsked();
    if (rc != EINTR) return false;
  }
  return false;
}

}  // namespace

bool SleepUntilNextWholeSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return SleepUntil(CLOCK_REALTIME, timespec{now.tv_sec + 1, 0});
}

bool SendPaced(TLine& line, std::string_view bytes, bool lineRate) {
  if (!lineRate) return line.Send(bytes);
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (std::size_t i = 0; i < bytes.size() && !StopAsked(); ++i) {
    if (!line.Send(bytes.substr(i, 1))) return false;
    due.tv_nsec += kNanosPerChar;
    if (due.tv_nsec >= 1'000'000'000L) {
      due.tv_nsec -= 1'000'000'000L;
      ++due.tv_sec;
    }
    if (!SleepUntil(CLOCK_MONOTONIC, due)) break;
  }
  return true;
}
