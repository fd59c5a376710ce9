#include "TerminalDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "DeviceDiagnosis.h"
#include "DevicePath.h"
#include "TermiosSpeed.h"

namespace {

// What one read takes off a line at most; a flood that goes on is taken at
// the next read.
constexpr std::size_t kMostPerRead = 256 * 1024;

tcflag_t CharacterSizeOf(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      break;
  }
  return CS8;
}

tcflag_t ParityOf(TLineSettings::TParity parity) {
  switch (parity) {
    case TLineSettings::TParity::None:
      break;
    case TLineSettings::TParity::Even:
      return PARENB;
    case TLineSettings::TParity::Odd:
      return PARENB | PARODD;
    case TLineSettings::TParity::Mark:
      return PARENB | CMSPAR | PARODD;
    case TLineSettings::TParity::Space:
      return PARENB | CMSPAR;
  }
  return 0;
}

// The framing bits Configure sets, which a driver may refuse by leaving them.
constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

// Puts `settings` on the terminal `line`: raw, every byte passed on as it
// came, no flow control, and reads that return at once with what is there.
// Nothing when the driver took them; else the error it gave, or 0 when it
// said yes but left some of them off (tcsetattr succeeds when any change
// took).
std::optional<int> Configure(int line, const TLineSettings& settings) {
  // The terminal interface has no way to ask for 1.5 stop bits.
  if (settings.StopBits == TLineSettings::TStopBits::OneAndHalf) return EINVAL;
  termios tio{};
  if (::tcgetattr(line, &tio) != 0) return errno;
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  tio.c_cflag &= ~kFraming;
  tio.c_cflag |= CLOCAL | CREAD | CharacterSizeOf(settings.DataBits) | ParityOf(settings.Parity);
  if (settings.StopBits == TLineSettings::TStopBits::Two) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const std::optional<speed_t> known = TermiosSpeed(settings.Baud);
  if (!known) return EINVAL;
  const speed_t speed = *known;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return EINVAL;
  if (::tcsetattr(line, TCSANOW, &tio) != 0) return errno;

  termios now{};
  if (::tcgetattr(line, &now) != 0) return errno;
  if ((now.c_cflag & kFraming) != (tio.c_cflag & kFraming) || ::cfgetispeed(&now) != speed ||
      ::cfgetospeed(&now) != speed) {
    return 0;
  }
  return std::nullopt;
}

// Whether the line of a read that came back empty or failed has hung up:
// only the line's own state tells an empty line from one that is gone.
bool HungUp(int line) {
  pollfd state{line, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&state, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

TTerminalDevice::TTerminalDevice(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)),
      devRoot_(std::move(devRoot)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TTerminalDevice::~TTerminalDevice() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

std::string TTerminalDevice::PortName(std::int16_t port) const {
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string TTerminalDevice::ExampleName() const { return "/dev/ttyUSB0"; }

std::string TTerminalDevice::NameForUser(const std::string& device) const {
  return NameAsText(device);
}

// Takes the terminal just opened as `line` for this program at `settings`:
// it must be the device `expected` (when not 0), a terminal, and held by no
// one else. Fills in what it found; returns why not, or nothing, with the
// terminal as it was found.
std::optional<std::string> TTerminalDevice::Take(int line, dev_t expected,
                                                 const TLineSettings& settings, struct stat& st,
                                                 termios& found) const {
  if (::fstat(line, &st) != 0) return shown_ + " could not be opened: " + SystemText(errno);
  if (expected != 0 && (!S_ISCHR(st.st_mode) || st.st_rdev != expected)) {
    return shown_ + " changed while it was being opened; it is looked at again at the next read";
  }
  // A file, a folder, a pipe (opened without waiting for a writer) or a
  // device with no line, such as /dev/null.
  if (!S_ISCHR(st.st_mode)) return DescribeNotSerial(shown_, st.st_mode);
  if (::tcgetattr(line, &found) != 0) {
    if (errno == ENOTTY) return DescribeNotSerial(shown_, st.st_mode);
    return shown_ + " could not be opened: " + SystemText(errno);
  }
  // Held for one program alone: by the terminal's exclusive flag, which
  // turns away later openers (root too, when they look at it as this
  // program does), and by a lock that terminal programs take as well.
  int exclusive = 0;
  if (::ioctl(line, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) return DescribeInUse(shown_);
  if (::flock(line, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return DescribeInUse(shown_);
  ::ioctl(line, TIOCEXCL);
  if (const std::optional<int> refused = Configure(line, settings)) {
    ::tcsetattr(line, TCSANOW, &found);
    ::ioctl(line, TIOCNXCL);
    return shown_ + " refuses the settings " + settings.Text() + " (" + DescribeRefusal(*refused) +
           ")";
  }
  return std::nullopt;
}

// Opens the device at the current location at `settings`. `expected`, when
// not 0, is the device that was found behind the name just before: anything
// else found there by the time it is open is closed again untouched.
void TTerminalDevice::OpenAt(const TLineSettings& settings, dev_t expected) {
  const int line = ::open(location_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) throw EDeviceMissing(MissingName());
    throw EDeviceFailure(DescribeOpenFailure(error, location_, shown_));
  }
  struct stat st {};
  termios found{};
  if (const std::optional<std::string> refused = Take(line, expected, settings, st, found)) {
    ::close(line);
    throw EDeviceFailure(*refused);
  }
  line_ = line;
  found_ = found;
  identity_ = ReadDeviceIdentity(st.st_rdev, sysfsRoot_);
}

void TTerminalDevice::Open(const std::string& device, const TLineSettings& settings) {
  Close();
  name_ = device;
  shown_ = NameAsText(device);
  location_ = SystemLocation(device);
  links_ = ReadNameChain(location_);
  OpenAt(settings, 0);
}

// The name of a device that is not there, and where it was looked for when
// that is not the name itself ("gps" is looked for as /dev/gps).
std::string TTerminalDevice::MissingName() const {
  const std::string location = SystemLocation(name_);
  if (location == name_) return shown_;
  return shown_ + " (looked for as " + NameAsText(location) + ")";
}

// A pseudo-terminal named by its own name, whose other end closed: the next
// terminal to get its number may be anyone's.
bool TTerminalDevice::ClosedPseudoTerminal() const {
  return identity_.Kind == TDeviceIdentity::TKind::PseudoTerminal && links_.empty();
}

void TTerminalDevice::Reopen(const TLineSettings& settings) {
  Close();
  struct stat now {};
  const bool there = ::stat(location_.c_str(), &now) == 0 && S_ISCHR(now.st_mode);
  const dev_t device = there ? now.st_rdev : 0;
  // A link the user named is followed wherever it points, through every
  // link after it; to a pseudo-terminal, one of them must have been pointed
  // anew, even at one that got the same number.
  if (!links_.empty()) {
    if (identity_.Kind == TDeviceIdentity::TKind::PseudoTerminal &&
        ReadNameChain(location_) == links_) {
      throw EDeviceFailure(DescribeStaleLink(shown_, links_.back().Target));
    }
    OpenAt(settings, device);
    return;
  }
  switch (identity_.Kind) {
    case TDeviceIdentity::TKind::PseudoTerminal:
      throw EDeviceFailure(DescribeClosedPseudoTerminal(shown_));
    case TDeviceIdentity::TKind::Usb: {
      const TDeviceIdentity atName = ReadDeviceIdentity(device, sysfsRoot_);
      if (there && atName.SameAdapter(identity_)) break;
      // Plugged back in while the program still held its old name, or into
      // another socket: the system gave it another.
      if (const std::optional<TFoundDevice> found = FindAdapter(identity_, sysfsRoot_)) {
        location_ = devRoot_ + "/" + found->Name;
        OpenAt(settings, found->Device);
        return;
      }
      if (there) throw EDeviceFailure(DescribeOtherDevice(shown_, atName, identity_));
      throw EDeviceMissing(MissingName());
    }
    case TDeviceIdentity::TKind::Unknown:
      break;  // nothing to tell it by: it comes back by its name
  }
  OpenAt(settings, device);
}

// A hang-up wakes the wait too (POLLHUP), so that the read after it finds
// the line gone.
void TTerminalDevice::WaitForLine(std::chrono::milliseconds most) {
  std::array<pollfd, 2> watched{pollfd{line_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
  const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(most.count()));
  if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
    eventfd_t woken = 0;
    ::eventfd_read(wake_, &woken);
  }
}

// Opening a terminal with O_NONBLOCK never waits for its far end: only a
// wait on the line is cut short.
void TTerminalDevice::Cancel() {
  if (wake_ >= 0) ::eventfd_write(wake_, 1);
}

void TTerminalDevice::Apply(const TLineSettings& settings, const TLineSettings& previous) {
  if (line_ < 0) return;  // it gets them when it is opened again
  const std::optional<int> refused = Configure(line_, settings);
  if (!refused) return;
  Configure(line_, previous);
  throw EDeviceFailure(DescribeRefusal(*refused));
}

std::optional<std::string> TTerminalDevice::Read(std::string& into) {
  if (line_ < 0) return std::nullopt;
  std::array<char, 4096> chunk;
  for (std::size_t taken = 0; taken < kMostPerRead;) {
    const ssize_t got = ::read(line_, chunk.data(), chunk.size());
    if (got > 0) {
      into.append(chunk.data(), static_cast<std::size_t>(got));
      taken += static_cast<std::size_t>(got);
      continue;
    }
    // The line itself, at this read, says whether it went away: an end of
    // file or an error with a hang-up, or an error of this read. Never an
    // empty line (VMIN and VTIME 0: it reads 0), nor an errno some earlier
    // call left.
    const int error = got < 0 ? errno : 0;
    if (error == EINTR) continue;
    const bool hungUp = HungUp(line_);
    if (error == 0 && !hungUp) break;
    return DescribeLoss(hungUp, error);
  }
  return std::nullopt;
}

std::optional<std::int32_t> TTerminalDevice::FoundSpeed() const {
  if (line_ < 0) return std::nullopt;
  const speed_t found = ::cfgetispeed(&found_);
  for (const auto& [speed, constant] : kTermiosSpeeds) {
    if (constant == found) return speed;
  }
  return std::nullopt;
}

void TTerminalDevice::Discard() {
  if (line_ >= 0) ::tcflush(line_, TCIFLUSH);
}

void TTerminalDevice::Close() {
  if (line_ < 0) return;
  // As it was found, for whoever uses the terminal next; the lock goes with
  // the descriptor.
  ::tcsetattr(line_, TCSANOW, &found_);
  ::ioctl(line_, TIOCNXCL);
  ::close(line_);
  line_ = -1;
}

std::string TTerminalDevice::NotReopened() const {
  return ClosedPseudoTerminal() ? DescribeClosedPseudoTerminal(shown_) : std::string();
}
