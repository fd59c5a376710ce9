#pragma once

#include <array>
#include <cstddef>

// The tool's input, a capture file or standard input, read piece by piece.
//
// A file holds what it holds: a read of it is cut where the caller says. A
// stream (a pipe, a terminal, a serial device) brings bytes as they come, and
// a read of it is what has come.
class TInput {
 public:
  // Standard input when `path` is null; Opened() says whether it could be had.
  explicit TInput(const char* path);
  ~TInput();
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  [[nodiscard]] bool Opened() const { return fd_ >= 0; }
  [[nodiscard]] bool IsStream() const { return stream_; }
  // The system's error number of the failed open or read.
  [[nodiscard]] int Error() const { return error_; }

  // Up to `size` bytes of what has come, waiting for the first: 0 at the
  // end, -1 on a failure.
  long ReadSome(char* into, std::size_t size);

  // One read as a line gives it: from a file `size` bytes, fewer only at its
  // end; from a stream what has come, waiting for the first byte, up to
  // `size` bytes. 0 at the end, -1 on a failure; a failure after some bytes
  // is told by the next call.
  long ReadPiece(char* into, std::size_t size);

 private:
  // One read of the system's, as ReadSome. Platform code, as MoreComes.
  long ReadSystem(char* into, std::size_t size);
  // Whether more of a stream comes before it pauses, within a piece.
  bool MoreComes();

  // What one read of the system's brought beyond the piece it was for: a
  // file is read in large reads, whatever the pieces.
  std::array<char, 65536> buffer_{};
  std::size_t at_ = 0;
  std::size_t end_ = 0;

  int fd_ = -1;
  bool own_ = false;     // opened here, so closed here
  bool stream_ = false;  // not a file
  bool ended_ = false;
  int error_ = 0;
  bool failed_ = false;  // a failure not yet told
};
