/*
 * Both reads share one buffer: ReadPiece fills it with large reads and takes its piece from it,
 * and ReadSome hands out what is left there before anything else. Only once it is empty does a
 * held-back failure, the remembered end or a new system read get its turn.
 */
#include "Input.h"

#include <algorithm>
#include <cstring>

// Opening, the system's reads and waiting are the platform's (linux/,
// windows/).

long TInput::ReadSome(char* into, std::size_t size) {
  if (at_ < end_) {
    const std::size_t taken = std::min(size, end_ - at_);
    std::memcpy(into, buffer_.data() + at_, taken);
    at_ += taken;
    return static_cast<long>(taken);
  }
  if (failed_) {
    failed_ = false;
    return -1;
  }
  if (ended_) return 0;
  const long got = ReadSystem(into, size);
  if (got == 0) ended_ = true;
  return got;
}

long TInput::ReadPiece(char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    if (at_ == end_) {
      if (got > 0 && stream_ && !MoreComes()) break;
      // The buffer is used up here, so ReadSome skips its copy and the system's read can fill the
      // buffer from the start.
      const long some = ReadSome(buffer_.data(), buffer_.size());
      if (some == 0) break;
      if (some < 0) {
        if (got == 0) return -1;
        failed_ = true;  // told by the next call, after this piece
        break;
      }
      at_ = 0;
      end_ = static_cast<std::size_t>(some);
    }
    got += static_cast<std::size_t>(ReadSome(into + got, size - got));
  }
  return static_cast<long>(got);
}
