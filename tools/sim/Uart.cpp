/*
 * Turns bytes into the bits of a line and reads them back as a receiver at another speed would.
 * Send and Idle append to bits_ and run Listen, which hunts for a falling edge, waits until the
 * bits reach the last sample and then decodes; the results gather in delivered_ until Take.
 */
#include "Uart.h"

#include <algorithm>

TUartReceiver::TUartReceiver(long lineBaud, long readerBaud) {
  // Sample i of a character lies (i + 1/2) reader bits after its edge.
  for (std::int64_t i = 0; i < 10; ++i) {
    // With the line at 9600 and the reader at 4800, the samples fall 1, 3, 5 and so on up to 19
    // line bits after the edge.
    offset_[i] = (2 * i + 1) * lineBaud / (2 * std::int64_t{readerBaud});
  }
  bits_.push_back(true);  // the idle line before
}

void TUartReceiver::Send(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    bits_.push_back(false);
    for (int i = 0; i < 8; ++i) bits_.push_back(((byte >> i) & 1) != 0);
    bits_.push_back(true);
  }
  Listen();
}

void TUartReceiver::Idle(std::int64_t bits) {
  // Past the last sample of a character begun, more idle changes nothing.
  for (std::int64_t i = std::min(bits, offset_[9] + 2); i > 0; --i) bits_.push_back(true);
  Listen();
}

std::string TUartReceiver::Take() {
  std::string taken;
  taken.swap(delivered_);
  return taken;
}

void TUartReceiver::Forget(std::int64_t before) {
  for (; first_ < before; ++first_) bits_.pop_front();
}

void TUartReceiver::Listen() {
  const std::int64_t end = first_ + static_cast<std::int64_t>(bits_.size());
  for (;;) {
    if (!inCharacter_) {
      while (hunt_ < end && !(Level(hunt_ - 1) && !Level(hunt_))) ++hunt_;
      if (hunt_ == end) {
        // The bit before hunt_ is kept because the next edge test looks at it.
        Forget(hunt_ - 1);
        return;
      }
      edge_ = hunt_;
      inCharacter_ = true;
    }
    if (edge_ + offset_[9] >= end) {
      Forget(edge_);
      return;
    }
    inCharacter_ = false;
    if (Level(edge_ + offset_[0])) {
      hunt_ = edge_ + offset_[0] + 1;  // a glitch, not a start bit
      continue;
    }
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i) {
      if (Level(edge_ + offset_[i + 1])) byte |= 1U << i;
    }
    delivered_ += static_cast<char>(byte);
    // The stop bit is not checked; if its sample is low, the line must go high before another edge
    // can count.
    hunt_ = edge_ + offset_[9] + 1;
  }
}

std::string HeardAt(std::string_view bytes, long lineBaud, long readerBaud) {
  TUartReceiver reader(lineBaud, readerBaud);
  reader.Send(bytes);
  // Idle cuts this down to what finishes a character begun.
  reader.Idle(INT64_MAX);
  return reader.Take();
}
