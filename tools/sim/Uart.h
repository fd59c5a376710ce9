#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

// What the reader's UART makes of the line when it listens at another speed
// than the line's. The line carries 8N1 frames at its speed (idle high, a low
// start bit, 8 data bits least significant first, a high stop bit); the
// reader's UART starts a character at a falling edge, samples each of its
// bits in its middle, drops a start bit that is high again by its middle, and
// delivers the character even when its stop bit is low (a framing error), as
// Linux passes it on raw without INPCK or PARMRK.
//
// The line is counted in its own bit times; the edges fall on their
// boundaries. The edge is seen a little late, so a sample that falls on a
// boundary takes the bit after it.
class TUartReceiver {
 public:
  // Both speeds above 0.
  TUartReceiver(long lineBaud, long readerBaud);

  // The line carries `bytes` next, frame after frame.
  void Send(std::string_view bytes);

  // The line idles for `bits` of its bit times.
  void Idle(std::int64_t bits);

  // Whether a character has begun that the line has not yet carried to its
  // stop bit.
  bool Busy() const { return inCharacter_; }

  // The characters delivered since the last call.
  std::string Take();

 private:
  void Forget(std::int64_t before);
  bool Level(std::int64_t bit) const { return bits_[static_cast<std::size_t>(bit - first_)]; }
  void Listen();

  std::int64_t offset_[10];  // where sample i of a character falls, from its edge
  // The line's bits still wanted, the first of them the bit numbered first_.
  std::deque<bool> bits_;
  std::int64_t first_ = 0;
  // The next bit boundary where a falling edge may start a character; the
  // edge of the character begun.
  std::int64_t hunt_ = 1;
  std::int64_t edge_ = 0;
  bool inCharacter_ = false;
  std::string delivered_;
};

// What a reader at `readerBaud` receives of `bytes` sent back to back at
// `lineBaud` on an idle line.
std::string HeardAt(std::string_view bytes, long lineBaud, long readerBaud);
