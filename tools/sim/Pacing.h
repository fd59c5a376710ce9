#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Line.h"
#include "Uart.h"

// Sleeps until the next whole second of the system clock, the clock the
// sentences carry; false when a stop signal came first.
bool SleepUntilNextWholeSecond();

// Sleeps `seconds`; false when a stop signal came first.
bool SleepFor(double seconds);

// The line as a receiver's UART at `baud` drives it: each character goes on
// the line as its stop bit ends, baud/10 characters a second (start bit, 8
// data bits, stop bit), a few milliseconds' worth at a time. A reader set to
// another speed gets what its own UART makes of those bits: noise, below 0x80
// with `asciiNoise`.
class TUartLine {
 public:
  TUartLine(TLine& line, long baud, bool asciiNoise);

  // Sends `bytes` back to back from now on, and returns once the last is
  // through and the reader's UART has made what it will of it. False when a
  // device of our own stopped working.
  bool Send(std::string_view bytes);

 private:
  // Sends `chunk` as the reader hears it, then `idleBits` of idle line.
  bool SendAsHeard(std::string_view chunk, std::int64_t idleBits);
  // What the reader gets of the line's next `bytes` and then `idleBits`.
  std::string Heard(std::string_view bytes, long readerBaud, std::int64_t idleBits);

  TLine& line_;
  long baud_;
  bool asciiNoise_;
  // The reader's UART while it listens at another speed, and that speed.
  std::optional<TUartReceiver> wrongReader_;
  long wrongBaud_ = 0;
};
