#pragma once

// A pseudo-terminal the test can flood: the test writes without blocking,
// lets the event loop run while the line is full, and sees how much the line
// still holds. The program under test reads the slave end.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Runs the event loop until `done` holds or a generous bound passes (a bound
// for a hung test, not a speed check). Returns whether `done` held.
inline bool PumpUntil(const std::function<bool()>& done, int boundMs = 60000) {
  QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

class TLine {
 public:
  TLine() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    Path = name;
  }
  ~TLine() {
    ::close(master_);
    ::close(slave_);
  }
  TLine(const TLine&) = delete;
  TLine& operator=(const TLine&) = delete;

  // Writes all of `bytes`; whenever the line takes no more for now,
  // `whileFull` runs and so does the event loop. False on a write error or
  // a reader that never takes the bytes.
  bool Write(std::string_view bytes, const std::function<void()>& whileFull = {}) const {
    bool failed = false;
    const bool done = PumpUntil([&] {
      while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
          bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
          if (whileFull) whileFull();
          return false;
        } else {
          failed = true;
          return true;
        }
      }
      return true;
    });
    return done && !failed;
  }

  // Waits until the line stays empty: the kernel hands the rest of a flood
  // to the line discipline in steps, each after the reader took the last
  // one, so one empty look does not mean the flood is through. `each` runs
  // at every look. False when the line never empties.
  bool WaitUntilDrained(const std::function<void()>& each = {}) const {
    int emptyLooks = 0;
    return PumpUntil([&] {
      if (each) each();
      emptyLooks = Queued() == 0 ? emptyLooks + 1 : 0;
      if (emptyLooks < kEmptyLooks) ::usleep(1000);
      return emptyLooks >= kEmptyLooks;
    });
  }

  // Bytes on the line that the reader has not taken yet.
  int Queued() const {
    int queued = 0;
    ::ioctl(slave_, FIONREAD, &queued);
    return queued;
  }

  std::string Path;

 private:
  static constexpr int kEmptyLooks = 50;
  int master_ = -1;
  int slave_ = -1;
};
