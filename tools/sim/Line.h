#pragma once

#include <string>
#include <string_view>

// The serial line the receiver speaks on: a new pseudo-terminal, or an
// existing device. Either is set up as a receiver's line: raw bytes, 8N1, at
// the receiver's speed.
class TLine {
 public:
  TLine() = default;
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;
  ~TLine();

  // Opens `device`, or a new pseudo-terminal when it is empty, at `baud` (a
  // speed the terminal interface names); false, with the reason on standard
  // error, when it cannot be opened.
  bool Open(const std::string& device, long baud);

  // The device a reader opens.
  const std::string& Path() const { return path_; }

  // The speed the line is set to now, by its reader or by us, in baud: 0 for
  // B0 or a speed with no rate we know; `baud` when it is no terminal.
  long ReaderBaud() const;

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
  long baud_ = 0;
  std::string path_;
};
