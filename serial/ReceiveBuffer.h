#pragma once

// What the serial control keeps of its line between two reads: at most its
// size, the rest dropped as a hardware overrun drops it. Filled by whichever
// thread reads the line, emptied by the control's reads.

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

class TReceiveBuffer {
 public:
  void SetSize(std::size_t size);
  // Keeps what of `bytes` fits.
  void Keep(std::string_view bytes);
  [[nodiscard]] std::size_t Count() const;
  // The bytes dropped for want of room since the buffer was made.
  [[nodiscard]] std::size_t Dropped() const;
  std::string TakeAll();
  void Clear();

 private:
  mutable std::mutex lock_;
  std::size_t size_ = 0;
  std::string bytes_;
  std::size_t dropped_ = 0;
};
