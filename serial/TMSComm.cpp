#include "TMSComm.h"

#include <sys/stat.h>

#include <QFile>
#include <QMetaObject>
#include <QSerialPort>
#include <QtGlobal>
#include <algorithm>

#include "DeviceDiagnosis.h"
#include "DeviceIdentity.h"
#include "DevicePath.h"
#include "LineCheck.h"
#include "LineSettings.h"

namespace {

constexpr std::int16_t kMaxPortNumber = 255;

// The character device an open descriptor is on; 0 when it is none.
dev_t DeviceOf(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

}  // namespace

struct TMSComm::Impl {
  explicit Impl(TMSComm* owner) : q(owner), port(owner) {}

  TMSComm* q;
  QSerialPort port;
  std::int16_t commPort = 1;
  std::int16_t inBufferSize = 1024;
  std::int16_t inputLen = 0;
  std::int16_t rThreshold = 0;
  TLineSettings settings;
  // The program's view: true from PortOpen := true until PortOpen := false,
  // also while the device is away.
  bool open = false;
  // The device opened, as the user named it (the bytes they gave); kept for
  // opening it again.
  QByteArray path;
  // What the device was when it was opened, and the name itself when it is a
  // link: whatever takes the name later is opened only if it is the same
  // receiver.
  TDeviceIdentity identity;
  TNameLink link;
  QByteArray buffer;
  // The device went away while open: why, and whether a read has said so.
  bool lost = false;
  QString lostReason;
  bool lossReported = false;
  TAccessObserver observer;

  void Observe(const std::string& access) const {
    if (observer) observer(access);
  }

  // The device as the user reads its name.
  QString Device() const { return QFile::decodeName(path); }

  QString PortLabel() const { return QStringLiteral("port %1 (%2)").arg(commPort).arg(Device()); }

  void RequireOpen(const char* what) const {
    if (!open) {
      ThrowOleException(
          QStringLiteral("Port %1 is not open: %2 needs an open port").arg(commPort).arg(what));
    }
  }

  void RequireClosed(const char* property) const {
    if (open) {
      ThrowOleException(
          QStringLiteral("Operation not valid while port is open: close port %1 before "
                         "changing %2")
              .arg(commPort)
              .arg(QLatin1String(property)));
    }
  }

  // Takes what Qt has read off the device into our buffer; what does not fit
  // is dropped, as a hardware overrun would.
  void Drain() {
    if (!port.isOpen()) return;
    const qint64 room = static_cast<qint64>(inBufferSize) - buffer.size();
    if (room > 0) buffer.append(port.read(room));
    const qint64 excess = port.bytesAvailable();
    if (excess > 0) port.skip(excess);
  }

  // Whatever Qt reports, only the line itself says whether the receiver is
  // gone. Qt's read notification reads the line itself, and when a poll of
  // ours took the bytes just before, it finds the line empty and reports the
  // errno some earlier call left behind, as a read or a resource error.
  void OnError(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !open || lost || !port.isOpen()) return;
    const TLineCheck line = CheckLine(static_cast<int>(port.handle()));
    if (line.State == TLineCheck::TState::Up) {
      // Qt switches its read notification off after a resource error; the
      // line is fine, so it goes on again (setting the read buffer's size
      // does that).
      port.setReadBufferSize(port.readBufferSize());
      return;
    }
    lost = true;
    lossReported = false;
    lostReason = DescribeLoss(line);
    // Closing deletes Qt's socket notifier, which may be the one emitting
    // this error; let it return first.
    QMetaObject::invokeMethod(
        q,
        [this] {
          if (lost) port.close();
        },
        Qt::QueuedConnection);
  }

  bool ApplySettings(const TLineSettings& s) {
    port.clearError();  // so that a refusal is not told with an older error
    return port.setBaudRate(s.Baud) && port.setDataBits(s.DataBits) && port.setParity(s.Parity) &&
           port.setStopBits(s.StopBits) && port.setFlowControl(QSerialPort::NoFlowControl);
  }

  // Opens the device at `path` at the current settings; throws with
  // `prefix` before the reason on failure. `expected`, when not 0, is the
  // device that was found behind the name just before: anything else found
  // there by the time it is open is closed again untouched.
  void OpenDevice(const QString& prefix, dev_t expected = 0) {
    const TPortName name = PortNameFor(SystemLocation(path));
    if (name.Problem != TNameProblem::None) {
      ThrowOleException(prefix + DescribeNameProblem(name, path, commPort));
    }
    port.setPortName(name.Name);
    if (!port.open(QIODevice::ReadOnly)) {
      const QString why = DescribeOpenFailure(port.error(), port.errorString(), path, commPort);
      port.clearError();
      ThrowOleException(prefix + why);
    }
    const dev_t opened = DeviceOf(static_cast<int>(port.handle()));
    if (expected != 0 && opened != expected) {
      port.close();  // Qt puts back the terminal settings it found
      ThrowOleException(prefix + QStringLiteral("%1 changed while it was being opened; it is "
                                                "looked at again at the next read")
                                     .arg(Device()));
    }
    if (!ApplySettings(settings)) {
      const QString refusal = DescribeRefusal(port);
      port.close();
      port.clearError();
      ThrowOleException(
          prefix +
          QStringLiteral("%1 refuses the settings %2 (%3)").arg(Device(), settings.Text, refusal));
    }
    identity = ReadDeviceIdentity(opened);
    link = ReadNameLink(SystemLocation(path));
    buffer.reserve(inBufferSize);
    lost = false;
    lossReported = false;
  }

  // A pseudo-terminal named by its own name, whose other end closed: the
  // next terminal to get its number may be anyone's.
  bool ClosedPseudoTerminal() const {
    return identity.Kind == TDeviceIdentity::TKind::PseudoTerminal && !link.IsLink;
  }

  // Why what is behind the name now is not the receiver and must not be
  // opened; empty when it may be. `now` is the device behind the name, or
  // null when nothing is there.
  QString NotTheReceiver(const struct stat* now) const {
    switch (identity.Kind) {
      case TDeviceIdentity::TKind::PseudoTerminal:
        // A link the user points anew, even at a pseudo-terminal that got
        // the same number, is the receiver coming back.
        if (!link.IsLink) return DescribeClosedPseudoTerminal(Device(), commPort);
        if (ReadNameLink(SystemLocation(path)) == link) {
          return DescribeStaleLink(Device(), link.Target);
        }
        return {};
      case TDeviceIdentity::TKind::Usb:
        if (now != nullptr) {
          const TDeviceIdentity there =
              ReadDeviceIdentity(S_ISCHR(now->st_mode) ? now->st_rdev : 0);
          if (!there.SameAdapter(identity)) return DescribeOtherDevice(Device(), there, identity);
        }
        return {};
      case TDeviceIdentity::TKind::Unknown:
        break;
    }
    return {};  // nothing to tell it by: it comes back by its name
  }

  // While the device is away: report it once, then try to get it back at
  // every read. Returns normally once it is open again.
  void Recover() {
    if (!lossReported) {
      lossReported = true;
      if (port.isOpen()) port.close();
      const QString next = ClosedPseudoTerminal()
                               ? DescribeClosedPseudoTerminal(Device(), commPort)
                               : QStringLiteral("It is opened again by itself when it comes back");
      ThrowOleException(
          QStringLiteral("Lost the receiver on %1: %2. %3").arg(PortLabel(), lostReason, next));
    }
    if (port.isOpen()) port.close();
    const QString prefix = QStringLiteral("The receiver on port %1 is still away: ").arg(commPort);
    struct stat now {};
    const bool there = ::stat(SystemLocation(path).constData(), &now) == 0;
    const QString refusal = NotTheReceiver(there ? &now : nullptr);
    if (!refusal.isEmpty()) ThrowOleException(prefix + refusal);
    OpenDevice(prefix, there && S_ISCHR(now.st_mode) ? now.st_rdev : 0);
  }
};

TMSComm::TMSComm(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {
  connect(&d->port, &QSerialPort::readyRead, this, [this] { d->Drain(); });
  connect(&d->port, &QSerialPort::errorOccurred, this,
          [this](QSerialPort::SerialPortError error) { d->OnError(error); });
}

TMSComm::~TMSComm() {
  d->open = false;
  d->port.close();
}

std::int16_t TMSComm::CommPort() const {
  d->Observe("CommPort?");
  return d->commPort;
}

void TMSComm::SetCommPort(std::int16_t value) {
  d->Observe("CommPort := " + std::to_string(value));
  d->RequireClosed("CommPort");
  if (value < 1 || value > kMaxPortNumber) {
    ThrowOleException(QStringLiteral("Invalid port number %1: ports are numbered from 1 to %2")
                          .arg(value)
                          .arg(kMaxPortNumber));
  }
  d->commPort = value;
}

std::int16_t TMSComm::InBufferSize() const {
  d->Observe("InBufferSize?");
  return d->inBufferSize;
}

void TMSComm::SetInBufferSize(std::int16_t value) {
  d->Observe("InBufferSize := " + std::to_string(value));
  d->RequireClosed("InBufferSize");
  if (value < 1) {
    ThrowOleException(
        QStringLiteral("Invalid property value %1: InBufferSize must be at least 1").arg(value));
  }
  d->inBufferSize = value;
}

std::int16_t TMSComm::InBufferCount() {
  d->Observe("InBufferCount?");
  d->RequireOpen("InBufferCount");
  d->Drain();
  return static_cast<std::int16_t>(d->buffer.size());
}

void TMSComm::SetInBufferCount(std::int16_t value) {
  d->Observe("InBufferCount := " + std::to_string(value));
  d->RequireOpen("InBufferCount");
  if (value != 0) {
    ThrowOleException(
        QStringLiteral("Invalid property value %1: InBufferCount can only be set to 0, which "
                       "empties the receive buffer")
            .arg(value));
  }
  d->buffer.clear();
  if (d->port.isOpen()) d->port.clear(QSerialPort::Input);
}

std::int16_t TMSComm::InputLen() const {
  d->Observe("InputLen?");
  return d->inputLen;
}

void TMSComm::SetInputLen(std::int16_t value) {
  d->Observe("InputLen := " + std::to_string(value));
  if (value < 0) {
    ThrowOleException(
        QStringLiteral("Invalid property value %1: InputLen must be 0 (everything) or more")
            .arg(value));
  }
  d->inputLen = value;
}

std::int16_t TMSComm::PortOpen() const {
  d->Observe("PortOpen?");
  return d->open ? VARIANT_TRUE : VARIANT_FALSE;
}

void TMSComm::SetPortOpen(std::int16_t value) {
  d->Observe("PortOpen := " + std::to_string(value));
  const bool wanted = value != VARIANT_FALSE;
  if (wanted == d->open) return;
  if (!wanted) {
    d->open = false;
    d->lost = false;
    d->port.close();
    d->buffer.clear();
    return;
  }
  d->path = DevicePath();
  d->buffer.clear();
  d->OpenDevice(QStringLiteral("Cannot open port %1: ").arg(d->commPort));
  d->open = true;
}

std::int16_t TMSComm::RThreshold() const {
  d->Observe("RThreshold?");
  return d->rThreshold;
}

void TMSComm::SetRThreshold(std::int16_t value) {
  d->Observe("RThreshold := " + std::to_string(value));
  if (value < 0) {
    ThrowOleException(
        QStringLiteral("Invalid property value %1: RThreshold must be 0 or more").arg(value));
  }
  d->rThreshold = value;
}

QString TMSComm::Settings() const {
  d->Observe("Settings?");
  return d->settings.Text;
}

void TMSComm::SetSettings(const QString& value) {
  d->Observe("Settings := " + value.toStdString());
  const TLineSettings parsed = ParseSettings(value);
  // An open port takes new settings at once, as the receiver may need them.
  if (d->open && d->port.isOpen() && !d->ApplySettings(parsed)) {
    const QString refusal = DescribeRefusal(d->port);
    d->port.clearError();
    d->ApplySettings(d->settings);
    d->port.clearError();
    ThrowOleException(QStringLiteral("Cannot use the settings %1 on %2: %3")
                          .arg(parsed.Text, d->PortLabel(), refusal));
  }
  d->settings = parsed;
}

QByteArray TMSComm::ReceivedData() {
  d->Observe("ReceivedData?");
  d->RequireOpen("ReceivedData");
  if (!d->lost && d->port.isOpen()) {
    // Take what the device holds right now, not only what the event loop has
    // already delivered; this also notices a device that went away.
    d->port.waitForReadyRead(0);
    if (!d->lost) d->port.clearError();
    d->Drain();
  }
  // What arrived before the device went away is handed over first.
  if (d->lost && d->buffer.isEmpty()) d->Recover();

  const qsizetype count =
      d->inputLen == 0 ? d->buffer.size() : std::min<qsizetype>(d->inputLen, d->buffer.size());
  QByteArray data = d->buffer.left(count);
  d->buffer.remove(0, count);
  return data;
}

QByteArray TMSComm::DevicePath() const {
  const QByteArray variable = PortVariable(d->commPort).toLatin1();
  // As the bytes the user gave: a name need not be valid text.
  QByteArray named = qgetenv(variable.constData());
  if (!named.isEmpty()) return named;
#ifdef Q_OS_WIN
  return "COM" + QByteArray::number(d->commPort);
#else
  return "/dev/ttyS" + QByteArray::number(d->commPort - 1);
#endif
}

QString TMSComm::DeviceName() const { return QFile::decodeName(DevicePath()); }

void TMSComm::SetAccessObserver(TAccessObserver observer) { d->observer = std::move(observer); }
