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

struct TSpeed {
  speed_t Code;
  long Baud;
};

constexpr TSpeed kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
    {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
    {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
    {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
    {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
    {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
    {B3500000, 3500000}, {B4000000, 4000000},
};

speed_t CodeOf(long baud) {
  for (const TSpeed& speed : kSpeeds) {
    if (speed.Baud == baud) return speed.Code;
  }
  return B0;
}

long BaudOf(speed_t code) {
  for (const TSpeed& speed : kSpeeds) {
    if (speed.Code == code) return speed.Baud;
  }
  return 0;
}

// As a receiver speaks: raw bytes, 8N1, at `baud`.
void Configure(int fd, long baud) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;  // not a terminal: write plain bytes
  cfmakeraw(&tio);
  cfsetispeed(&tio, CodeOf(baud));
  cfsetospeed(&tio, CodeOf(baud));
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

TLine::~TLine() {
  if (slave_ >= 0) ::close(slave_);
  if (fd_ >= 0) ::close(fd_);
}

bool TLine::Open(const std::string& device, long baud) {
  baud_ = baud;
  if (!device.empty()) {
    path_ = device;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      std::fprintf(stderr, "satwatcher-sim: cannot open '%s': %s\n", path_.c_str(),
                   std::strerror(errno));
      return false;
    }
    Configure(fd_, baud);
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
  Configure(slave_, baud);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  return true;
}

long TLine::ReaderBaud() const {
  termios tio{};
  // A pseudo-terminal's two ends share the one setting its reader made.
  if (tcgetattr(slave_ >= 0 ? slave_ : fd_, &tio) != 0) return baud_;
  return BaudOf(cfgetispeed(&tio));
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
