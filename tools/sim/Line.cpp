#include "Line.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Stop.h"

namespace {

// As a receiver of this kind speaks: raw bytes, 600 baud, 8N1.
void Configure(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;  // not a terminal: write plain bytes
  cfmakeraw(&tio);
  cfsetispeed(&tio, B600);
  cfsetospeed(&tio, B600);
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

TLine::~TLine() {
  if (slave_ >= 0) ::close(slave_);
  if (fd_ >= 0) ::close(fd_);
}

bool TLine::Open(const std::string& device) {
  if (!device.empty()) {
    path_ = device;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      std::fprintf(stderr, "satwatcher-sim: cannot open '%s': %s\n", path_.c_str(),
                   std::strerror(errno));
      return false;
    }
    Configure(fd_);
    return true;
  }
  char name[256] = {};
  if (openpty(&fd_, &slave_, name, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "satwatcher-sim: cannot open a pseudo-terminal: %s\n",
                 std::strerror(errno));
    fd_ = slave_ = -1;
    return false;
  }
  path_ = name;
  // Holding our own end of the slave keeps the line up while no reader is
  // attached, so a reader may come and go without us seeing a hang-up.
  Configure(slave_);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  return true;
}

void TLine::TidyAfterReaders() {
  if (slave_ < 0) return;
  // A reader that died while holding the line exclusively would keep the
  // next one out for as long as we hold our end; undo that.
  ::ioctl(slave_, TIOCNXCL);
  // A reader that leaves may put back an echoing terminal mode; throw the
  // echoes away so they never fill the line up.
  char echoes[512];
  while (::read(fd_, echoes, sizeof echoes) > 0) {
  }
}

bool TLine::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR && !StopAsked()) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || slave_ >= 0)) return true;
    if (n < 0) {
      std::fprintf(stderr, "satwatcher-sim: cannot write to the device: %s\n",
                   std::strerror(errno));
      return false;
    }
    return true;
  }
  return true;
}

void TLine::Close() {
  if (fd_ < 0) return;
  if (slave_ >= 0) {
    // Closing our end hangs the line up and the reader loses what it has not
    // read yet; give it a moment to take the last lines.
    // The kernel passes written bytes on to the line a little later, so
    // look only after a first pause.
    const timespec tenth{0, 100'000'000L};
    for (int i = 0; i < 30 && !StopAsked(); ++i) {
      nanosleep(&tenth, nullptr);
      int queued = 0;
      if (i > 0 && (::ioctl(slave_, FIONREAD, &queued) != 0 || queued == 0)) break;
    }
    ::close(slave_);
    slave_ = -1;
  } else {
    tcdrain(fd_);
  }
  ::close(fd_);
  fd_ = -1;
}
