#include "Pacing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "Stop.h"

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// How often, at most, the line looks at the reader's speed and puts the
// characters due on it: often enough that a reader that changes speed gets
// the right kind of bytes within a few milliseconds.
constexpr std::int64_t kLookNanos = 2'000'000;

std::int64_t Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

// Sleeps until `when` (nanoseconds) on `clock`; false when a stop signal came
// first.
bool SleepUntil(clockid_t clock, std::int64_t when) {
  const timespec at{when / kNanosPerSecond, when % kNanosPerSecond};
  while (!StopAsked()) {
    const int rc = clock_nanosleep(clock, TIMER_ABSTIME, &at, nullptr);
    if (rc == 0) return !StopAsked();
    if (rc != EINTR) return false;
  }
  return false;
}

}  // namespace

bool SleepUntilNextWholeSecond() {
  return SleepUntil(CLOCK_REALTIME, (Now(CLOCK_REALTIME) / kNanosPerSecond + 1) * kNanosPerSecond);
}

bool SleepFor(double seconds) {
  return SleepUntil(CLOCK_MONOTONIC,
                    Now(CLOCK_MONOTONIC) + static_cast<std::int64_t>(seconds * kNanosPerSecond));
}

TUartLine::TUartLine(TLine& line, long baud, bool asciiNoise)
    : line_(line), baud_(baud), asciiNoise_(asciiNoise) {}

bool TUartLine::Send(std::string_view bytes) {
  const std::int64_t start = Now(CLOCK_MONOTONIC);
  const auto count = static_cast<std::int64_t>(bytes.size());
  // Bit times since the start, counted whole; a character takes ten.
  const auto bitsAt = [&](std::int64_t when) { return (when - start) * baud_ / kNanosPerSecond; };
  const auto dueAt = [&](std::int64_t sent) { return start + sent * 10 * kNanosPerSecond / baud_; };
  std::int64_t sent = 0;
  std::int64_t idleBits = 0;  // after the last character
  std::int64_t wake = start;
  while (sent < count || (wrongReader_ && wrongReader_->Busy())) {
    wake = std::max(sent < count ? dueAt(sent + 1) : 0, wake + kLookNanos);
    if (!SleepUntil(CLOCK_MONOTONIC, wake)) return true;
    const std::int64_t bits = bitsAt(Now(CLOCK_MONOTONIC));
    const std::int64_t due = std::min(count, bits / 10);
    const std::string_view chunk =
        bytes.substr(static_cast<std::size_t>(sent), static_cast<std::size_t>(due - sent));
    sent = due;
    std::int64_t idle = 0;
    if (sent == count) {
      idle = bits - 10 * count - idleBits;
      idleBits += idle;
    }
    if (!SendAsHeard(chunk, idle)) return false;
  }
  return true;
}

// A few characters at a time, each piece as the reader's speed is just
// before it goes: a pause of ours between the look and the write then lets
// at most one piece through at a speed the reader has left, never a whole
// sentence it could take for its own speed's.
bool TUartLine::SendAsHeard(std::string_view chunk, std::int64_t idleBits) {
  constexpr std::size_t kPiece = 8;
  do {
    const std::string_view piece = chunk.substr(0, kPiece);
    chunk.remove_prefix(piece.size());
    const std::int64_t idle = chunk.empty() ? idleBits : 0;
    const long readerBaud = line_.ReaderBaud();
    if (readerBaud == baud_) {
      wrongReader_.reset();
      if (!line_.Send(piece)) return false;
    } else if (!line_.Send(Heard(piece, readerBaud, idle))) {
      return false;
    }
  } while (!chunk.empty());
  return true;
}

std::string TUartLine::Heard(std::string_view bytes, long readerBaud, std::int64_t idleBits) {
  if (!wrongReader_ || wrongBaud_ != readerBaud) {
    // B0 names no rate: its reader hears the line at half its speed, as
    // wrong a speed as any.
    wrongReader_.emplace(baud_, readerBaud > 0 ? readerBaud : baud_ / 2);
    wrongBaud_ = readerBaud;
  }
  wrongReader_->Send(bytes);
  wrongReader_->Idle(idleBits);
  std::string heard = wrongReader_->Take();
  if (asciiNoise_) {
    for (char& c : heard) c = static_cast<char>(c & 0x7F);
  }
  return heard;
}
