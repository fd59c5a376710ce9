// What the system keeps of a receiver's line for a program that reads it once
// a second: on a pseudo-terminal, raw at each speed, a writer paced as a UART
// at that speed sends for 1 s (and for 3 s) while nobody reads; then one read,
// as the program's tick makes it, takes what is there. Prints one table.

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "LineSettings.h"
#include "TerminalDevice.h"

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
// The writer puts on the line what is due every 2 ms, as the simulator does.
constexpr std::int64_t kStepNanos = 2'000'000;

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t when) {
  const timespec at{when / kNanosPerSecond, when % kNanosPerSecond};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

struct TFigures {
  std::int64_t Sent = 0;     // the line took them
  std::int64_t Refused = 0;  // the line had no room: lost, as on a wire
  std::int64_t Read = 0;     // what one read got
  std::int64_t Held = 0;     // what the line held in all, read to the end
};

TFigures Measure(long baud, int seconds) {
  TFigures figures;
  int master = -1;
  int slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return figures;
  }
  // The program's own device, raw at the speed, held open as the program
  // holds it between two ticks.
  TTerminalDevice line;
  line.Open(name, ParseSettings(std::to_string(baud) + ",n,8,1"));
  ::close(slave);

  ::fcntl(master, F_SETFL, O_NONBLOCK);
  // Sentence text, as a receiver sends it.
  const std::string pattern = "$GNGGA,064604.00,2503.5005,N,12134.8000,E,1,12,0.9*45\r\n";
  const std::int64_t start = Now();
  const std::int64_t total = baud / 10 * seconds;
  for (std::int64_t step = start, offered = 0; offered < total;) {
    step += kStepNanos;
    SleepUntil(step);
    const std::int64_t due = std::min(total, (Now() - start) * baud / 10 / kNanosPerSecond);
    std::string bytes;
    for (; offered < due; ++offered) {
      bytes += pattern[static_cast<std::size_t>(offered) % pattern.size()];
    }
    const ssize_t n = ::write(master, bytes.data(), bytes.size());
    const std::int64_t taken = n > 0 ? n : 0;
    figures.Sent += taken;
    figures.Refused += static_cast<std::int64_t>(bytes.size()) - taken;
  }

  std::string got;
  line.Read(got);
  figures.Read = static_cast<std::int64_t>(got.size());
  // The rest, as later reads would find it: the kernel hands a flood to the
  // reader in steps, so only a line that stays empty for a while is through.
  for (int empty = 0; empty < 200; ++empty) {
    const std::size_t before = got.size();
    line.Read(got);
    if (got.size() > before) empty = 0;
    ::usleep(1000);
  }
  figures.Held = static_cast<std::int64_t>(got.size());
  line.Close();
  ::close(master);
  return figures;
}

}  // namespace

int main() try {
  std::printf("%-7s %-4s %8s %8s %8s %8s\n", "baud", "for", "sent", "refused", "one read", "held");
  for (const int seconds : {1, 3}) {
    for (const long baud : {600L, 1200L, 2400L, 4800L, 9600L, 19200L, 38400L, 57600L, 115200L}) {
      const TFigures f = Measure(baud, seconds);
      std::printf("%-7ld %d s  %8lld %8lld %8lld %8lld\n", baud, seconds,
                  static_cast<long long>(f.Sent), static_cast<long long>(f.Refused),
                  static_cast<long long>(f.Read), static_cast<long long>(f.Held));
      std::fflush(stdout);
    }
  }
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "serial_tick_buffer: %s\n", e.what());
  return 1;
}
