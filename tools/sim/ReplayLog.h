#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A recorded log, read a line at a time as it is sent, so that any file will
// do however large it is, and so will a device or a pipe, whose lines come as
// they come.
class TLog {
 public:
  // Far longer than any sentence (82 characters); a longer line goes in
  // pieces of this length, so that a file with no line end in it, such as
  // /dev/zero, takes no more memory than this.
  static constexpr std::size_t kMaxLineBytes = 4096;

  enum class TNext { Line, End, Failed };

  TLog() = default;
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;
  ~TLog();

  // Opens the log; false with errno set when it cannot be read. A terminal
  // given as the log does not become this program's own.
  bool Open(const std::string& path);

  // Whether the log is a file known to be empty; a device or a pipe may
  // still bring lines.
  bool Empty() const;

  // The next line, without its line end (a line feed, and a carriage return
  // before it). A last line without a line end is a line too.
  TNext Next(std::string& line);

  // Whether the last line has been taken, found by reading the next one
  // ahead (which waits for it on a device).
  bool AtEnd();

  // Back to the first line; false when the log cannot start over (a device
  // or a pipe).
  bool Rewind();

 private:
  TNext Read(std::string& line);
  int Get();
  void Unget(int c);

  std::FILE* file_ = nullptr;
  std::string back_;  // bytes read too far, last first
  // A line read ahead by AtEnd, for the next Next.
  bool aheadRead_ = false;
  TNext aheadNext_ = TNext::End;
  std::string ahead_;
};
