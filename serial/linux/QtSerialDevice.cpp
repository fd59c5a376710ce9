#include "QtSerialDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMetaObject>
#include <cerrno>

#include "DeviceDiagnosis.h"
#include "DevicePath.h"
#include "LineCheck.h"

namespace {

// The character device an open descriptor is on; 0 when it is none.
dev_t DeviceOf(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

QSerialPort::Parity ParityOf(TLineSettings::TParity parity) {
  switch (parity) {
    case TLineSettings::TParity::None:
      break;
    case TLineSettings::TParity::Even:
      return QSerialPort::EvenParity;
    case TLineSettings::TParity::Odd:
      return QSerialPort::OddParity;
    case TLineSettings::TParity::Mark:
      return QSerialPort::MarkParity;
    case TLineSettings::TParity::Space:
      return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits StopBitsOf(TLineSettings::TStopBits stopBits) {
  switch (stopBits) {
    case TLineSettings::TStopBits::One:
      break;
    case TLineSettings::TStopBits::OneAndHalf:
      return QSerialPort::OneAndHalfStop;
    case TLineSettings::TStopBits::Two:
      return QSerialPort::TwoStop;
  }
  return QSerialPort::OneStop;
}

}  // namespace

std::unique_ptr<TSerialDevice> MakeSerialDevice() { return std::make_unique<TQtSerialDevice>(); }

TQtSerialDevice::TQtSerialDevice(QObject* owner) : port_(owner) {
  QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { HandOver(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                   [this](QSerialPort::SerialPortError error) { OnError(error); });
}

TQtSerialDevice::~TQtSerialDevice() {
  QObject::disconnect(&port_, nullptr, nullptr, nullptr);
  ClosePort();
}

// Qt lets go of the line first and of its lock on the line's name after.
// A pseudo-terminal whose other end has closed is freed with the last
// descriptor on it, and the system gives its number at once to the next
// terminal opened anywhere: another program opening that one would find our
// lock still there and be told its device is in use. Keeping a descriptor of
// our own until Qt has dropped the lock gives the name up before the line.
void TQtSerialDevice::ClosePort() {
  const int line = port_.isOpen() ? static_cast<int>(port_.handle()) : -1;
  const int held = line >= 0 ? ::fcntl(line, F_DUPFD_CLOEXEC, 0) : -1;
  port_.close();
  if (held >= 0) ::close(held);
}

void TQtSerialDevice::OnArrival(TArrival arrival) { arrival_ = std::move(arrival); }

void TQtSerialDevice::ForPort(std::int16_t port) { portNumber_ = port; }

std::string TQtSerialDevice::CannotFrame(const TLineSettings& settings) const {
  // POSIX terminals have no way to ask for 1.5 stop bits; saying so where the
  // value is given beats a refusal at a later open.
  if (settings.StopBits == TLineSettings::TStopBits::OneAndHalf) {
    return "serial ports on this system support only 1 or 2 stop bits";
  }
  return {};
}

std::string TQtSerialDevice::NameForUser(const std::string& device) const {
  return QFile::decodeName(QByteArray::fromStdString(device)).toStdString();
}

std::string TQtSerialDevice::Name() const { return QFile::decodeName(name_).toStdString(); }

// Everything Qt has taken off the line goes to the control. Reading is also
// what switches Qt's read notification on again after Qt switched it off.
void TQtSerialDevice::HandOver() {
  const QByteArray bytes = port_.readAll();
  if (!bytes.isEmpty() && arrival_) {
    arrival_(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
}

// Whatever Qt reports, only the line itself says whether the receiver is
// gone. Qt's read notification reports a read that found the line empty with
// the errno some earlier call left behind, as a read or a resource error,
// and switches itself off after the latter.
void TQtSerialDevice::OnError(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || loss_ || !port_.isOpen()) return;
  const TLineCheck line = CheckLine(static_cast<int>(port_.handle()));
  if (line.State == TLineCheck::TState::Up) {
    HandOver();
    return;
  }
  loss_ = DescribeLoss(line);
  // Closing deletes Qt's socket notifier, which may be the one emitting this
  // error; let it return first.
  QMetaObject::invokeMethod(
      &port_,
      [this] {
        if (loss_) ClosePort();
      },
      Qt::QueuedConnection);
}

bool TQtSerialDevice::Put(const TLineSettings& s) {
  port_.clearError();  // so that a refusal is not told with an older error
  return port_.setBaudRate(s.Baud) &&
         port_.setDataBits(static_cast<QSerialPort::DataBits>(s.DataBits)) &&
         port_.setParity(ParityOf(s.Parity)) && port_.setStopBits(StopBitsOf(s.StopBits)) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
}

// Opens the device at the current location at `settings`. `expected`, when
// not 0, is the device that was found behind the name just before: anything
// else found there by the time it is open is closed again untouched.
void TQtSerialDevice::OpenAt(const TLineSettings& settings, dev_t expected) {
  const TNameToOpen name = NameToOpenBy(location_);
  if (name.Name.isEmpty())
    throw EDeviceFailure(DescribeNoNameToOpen(name.Error, Name(), portNumber_));
  port_.setPortName(name.Name);
  if (!port_.open(QIODevice::ReadOnly)) {
    const int systemError = errno;
    const std::string why = DescribeOpenFailure(port_.error(), port_.errorString(), systemError,
                                                location_, Name(), portNumber_);
    port_.clearError();
    throw EDeviceFailure(why);
  }
  const dev_t opened = DeviceOf(static_cast<int>(port_.handle()));
  if (expected != 0 && opened != expected) {
    ClosePort();  // Qt puts back the terminal settings it found
    throw EDeviceFailure(Name() +
                         " changed while it was being opened; it is looked at again at the next "
                         "read");
  }
  if (!Put(settings)) {
    const std::string refusal = DescribeRefusal(port_);
    ClosePort();
    port_.clearError();
    throw EDeviceFailure(Name() + " refuses the settings " + settings.Text + " (" + refusal + ")");
  }
  identity_ = ReadDeviceIdentity(opened);
  link_ = ReadNameLink(location_);
  loss_.reset();
}

void TQtSerialDevice::Open(const std::string& device, const TLineSettings& settings) {
  Close();
  name_ = QByteArray::fromStdString(device);
  location_ = SystemLocation(name_);
  OpenAt(settings, 0);
}

// A pseudo-terminal named by its own name, whose other end closed: the next
// terminal to get its number may be anyone's.
bool TQtSerialDevice::ClosedPseudoTerminal() const {
  return identity_.Kind == TDeviceIdentity::TKind::PseudoTerminal && !link_.IsLink;
}

// Why what is behind the name now is not the receiver and must not be
// opened; empty when it may be. `now` is the device behind the name, or null
// when nothing is there.
std::string TQtSerialDevice::NotTheReceiver(const struct stat* now) const {
  switch (identity_.Kind) {
    case TDeviceIdentity::TKind::PseudoTerminal:
      // A link the user points anew, even at a pseudo-terminal that got the
      // same number, is the receiver coming back.
      if (!link_.IsLink) return DescribeClosedPseudoTerminal(Name(), portNumber_);
      if (ReadNameLink(location_) == link_) return DescribeStaleLink(Name(), link_.Target);
      return {};
    case TDeviceIdentity::TKind::Usb:
      if (now != nullptr) {
        const TDeviceIdentity there = ReadDeviceIdentity(S_ISCHR(now->st_mode) ? now->st_rdev : 0);
        if (!there.SameAdapter(identity_)) return DescribeOtherDevice(Name(), there, identity_);
      }
      return {};
    case TDeviceIdentity::TKind::Unknown:
      break;
  }
  return {};  // nothing to tell it by: it comes back by its name
}

void TQtSerialDevice::Reopen(const TLineSettings& settings) {
  Close();
  struct stat now {};
  const bool there = ::stat(location_.constData(), &now) == 0;
  const std::string refusal = NotTheReceiver(there ? &now : nullptr);
  if (!refusal.empty()) throw EDeviceFailure(refusal);
  OpenAt(settings, there && S_ISCHR(now.st_mode) ? now.st_rdev : 0);
}

void TQtSerialDevice::Apply(const TLineSettings& settings, const TLineSettings& previous) {
  if (!port_.isOpen()) return;  // it gets them when it is opened again
  if (Put(settings)) return;
  const std::string refusal = DescribeRefusal(port_);
  Put(previous);
  port_.clearError();
  throw EDeviceFailure(refusal);
}

// Qt's read notification has handed over everything it took off the line,
// and tells of a line that went away after reading what it held. A poll in
// the same turn of the event loop as the loss looks at the line itself, not
// reading from it, so that it is told at once.
void TQtSerialDevice::Collect() {
  if (loss_ || !port_.isOpen()) return;
  const TLineCheck line = CheckLine(static_cast<int>(port_.handle()));
  if (line.State == TLineCheck::TState::Up || line.Waiting > 0) return;
  loss_ = DescribeLoss(line);
  ClosePort();
}

void TQtSerialDevice::Discard() {
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

void TQtSerialDevice::Close() {
  if (port_.isOpen()) ClosePort();
}

std::optional<std::string> TQtSerialDevice::Loss() const { return loss_; }

std::string TQtSerialDevice::NotReopened() const {
  return ClosedPseudoTerminal() ? DescribeClosedPseudoTerminal(Name(), portNumber_) : std::string();
}
