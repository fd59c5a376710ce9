#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <string_view>

// A pseudo-terminal pair. The test plays the receiver on the master side; the
// slave is the serial device the program under test opens. The slave stays
// open here too, so the test can read its terminal settings and what its
// input queue holds. Both ends are closed on exec, so no child keeps the line.
class TPty {
 public:
  TPty();
  ~TPty();
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;

  const std::string& Path() const { return path_; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }

  // Writes all of `bytes`; whenever the line takes no more for now,
  // `whileFull` runs and so does the event loop. False on a write error or a
  // reader that never takes the bytes.
  bool Write(std::string_view bytes, const std::function<void()>& whileFull = {}) const;

  // Sends `bytes` as a receiver on a line without flow control does: what
  // the line has room for now goes on it, the rest is lost, as a UART drops
  // what comes while its reader is not there. A little at a time, so that
  // the line stays full for a while.
  // Returns how many bytes went on the line.
  std::size_t Offer(std::string_view bytes) const;

  // Bytes on the line that no reader has taken yet.
  int Queued() const;

  // Waits until the line stays empty: the kernel hands the rest of a flood
  // to the line discipline in steps, each after the reader took the last
  // one, so one empty look does not mean the flood is through. `each` runs
  // at every look. False when the line never empties.
  bool WaitUntilDrained(const std::function<void()>& each = {}) const;

  // The slave's terminal settings, as the program under test left them.
  termios Settings() const;

  // Whether the line is held for one program alone (the exclusive flag a
  // serial port library sets on the lines it opens).
  bool Exclusive() const;

  // The receiver goes away: both ends close, the line hangs up for its
  // reader, and the device node disappears.
  void Close();

  // The receiver goes away as Close has it, but the test keeps its end of
  // the slave, so the terminal's number stays taken until the pair is
  // destroyed: no other test running beside this one can be given it and
  // be found under the gone receiver's name.
  void HangUp();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};
