/*
 * Opens a pseudo-terminal pair, sends bytes into its master end, and reads the queue length,
 * terminal settings and exclusive flag from its slave end. Write and WaitUntilDrained work inside
 * PumpUntil, so the event loop runs between their attempts, while Offer only sleeps and lets bytes
 * go.
 */
#include "Pty.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "EventPump.h"

TPty::TPty() {
  char name[256] = {};
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  path_ = name;
  // Writes never block: a full line lets the event loop run instead.
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

TPty::~TPty() { Close(); }

bool TPty::Write(std::string_view bytes, const std::function<void()>& whileFull) const {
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
        // A real error returns true to stop the pumping at once; `failed` then makes the result
        // false.
        failed = true;
        return true;
      }
    }
    return true;
  });
  return done && !failed;
}

std::size_t TPty::Offer(std::string_view bytes) const {
  constexpr std::size_t kChunk = 64 * 1024;
  std::size_t taken = 0;
  while (!bytes.empty()) {
    const std::size_t size = std::min(kChunk, bytes.size());
    const ssize_t n = ::write(master_, bytes.data(), size);
    if (n > 0) taken += static_cast<std::size_t>(n);
    // The whole chunk goes, however little was written: if 4096 of 65536 bytes fit, the other
    // 61440 are lost and only 4096 count.
    bytes.remove_prefix(size);
    // Room for the reader to come by: 16 MiB take about two seconds.
    ::usleep(8000);
  }
  return taken;
}

int TPty::Queued() const {
  int queued = 0;
  ::ioctl(slave_, FIONREAD, &queued);
  return queued;
}

bool TPty::WaitUntilDrained(const std::function<void()>& each) const {
  constexpr int kEmptyLooks = 50;
  int emptyLooks = 0;
  return PumpUntil([&] {
    if (each) each();
    // One look that finds bytes starts the count again, so 50 empty looks in a row, about 1 ms
    // apart, are needed.
    emptyLooks = Queued() == 0 ? emptyLooks + 1 : 0;
    if (emptyLooks < kEmptyLooks) ::usleep(1000);
    return emptyLooks >= kEmptyLooks;
  });
}

termios TPty::Settings() const {
  termios tio{};
  ::tcgetattr(slave_, &tio);
  return tio;
}

bool TPty::Exclusive() const {
  int exclusive = 0;
  return ::ioctl(slave_, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

void TPty::HangUp() {
  if (master_ >= 0) ::close(master_);
  // With -1 here, Close and the destructor do not close the same descriptor number twice.
  master_ = -1;
}

void TPty::Close() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}
