#pragma once

#include <string>
#include <string_view>

// The serial line the receiver speaks on: a new pseudo-terminal, or an
// existing device. Either is set up as a receiver's line: raw bytes, 600 baud,
// 8N1.
class TLine {
 public:
  TLine() = default;
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;
  ~TLine();

  // Opens `device`, or a new pseudo-terminal when it is empty; false, with
  // the reason on standard error, when it cannot be opened.
  bool Open(const std::string& device);

  // The device a reader opens.
  const std::string& Path() const { return path_; }

  // Undoes on a pseudo-terminal what a reader that left may have done to it.
  void TidyAfterReaders();

  // Sends what the line takes now. With nobody reading a pseudo-terminal its
  // queue fills up; the rest is then lost, as on a wire with nobody listening.
  // False when a device of our own stopped working.
  bool Send(std::string_view bytes);

  // Lets the reader take what is still on its way, then closes the line.
  void Close();

 private:
  int fd_ = -1;
  int slave_ = -1;  // our own hold on a pseudo-terminal's other end
  std::string path_;
};
