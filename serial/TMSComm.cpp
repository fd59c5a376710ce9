#include "TMSComm.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>

#include "DeviceDiagnosis.h"
#include "LineSettings.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {

constexpr std::int16_t kMaxPortNumber = 255;

}  // namespace

struct TMSComm::Impl {
  explicit Impl(TMSComm* owner) : q(owner) {}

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
  QString device;  // the device opened, kept for reopening it
  QByteArray buffer;
  // The device went away while open: why, and whether a read has said so.
  bool lost = false;
  QString lostReason;
  bool lossReported = false;
  TAccessObserver observer;

  void Observe(const std::string& access) const {
    if (observer) observer(access);
  }

  QString PortLabel() const { return QStringLiteral("port %1 (%2)").arg(commPort).arg(device); }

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

  // Whether the device has hung up. A read error alone does not say so: a
  // poll that took the bytes just before Qt's own read notification leaves
  // that notification an empty line, which it reports as a read error.
  bool HungUp() {
#ifdef Q_OS_UNIX
    pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
    if (line.fd < 0) return true;
    int ready = 0;
    do {
      ready = ::poll(&line, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return true;
#endif
  }

  void OnError(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
    if (!open || lost) return;
    if (error == QSerialPort::ReadError && !HungUp()) {
      port.clearError();
      return;
    }
    lost = true;
    lossReported = false;
    lostReason = DescribeLoss(error, port.errorString());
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

  // Opens `device` at the current settings; throws with `prefix` before the
  // reason on failure.
  void OpenDevice(const QString& prefix) {
    port.setPortName(device);
    if (!port.open(QIODevice::ReadOnly)) {
      const QString why = DescribeOpenFailure(port, device, commPort);
      port.clearError();
      ThrowOleException(prefix + why);
    }
    if (!ApplySettings(settings)) {
      const QString refusal = DescribeRefusal(port);
      port.close();
      port.clearError();
      ThrowOleException(
          prefix +
          QStringLiteral("%1 refuses the settings %2 (%3)").arg(device, settings.Text, refusal));
    }
    buffer.reserve(inBufferSize);
    lost = false;
    lossReported = false;
  }

  // While the device is away: report it once, then try to get it back at
  // every read. Returns normally once it is open again.
  void Recover() {
    if (!lossReported) {
      lossReported = true;
      if (port.isOpen()) port.close();
      ThrowOleException(
          QStringLiteral("Lost the receiver on %1: %2. It is opened again by itself when it "
                         "comes back")
              .arg(PortLabel(), lostReason));
    }
    if (port.isOpen()) port.close();
    OpenDevice(QStringLiteral("The receiver on port %1 is still away: ").arg(commPort));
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
  d->device = DeviceName();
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

QString TMSComm::DeviceName() const {
  const QByteArray variable = PortVariable(d->commPort).toLatin1();
  QString named = qEnvironmentVariable(variable.constData());
  if (!named.isEmpty()) return named;
#ifdef Q_OS_WIN
  return QStringLiteral("COM%1").arg(d->commPort);
#else
  return QStringLiteral("/dev/ttyS%1").arg(d->commPort - 1);
#endif
}

void TMSComm::SetAccessObserver(TAccessObserver observer) { d->observer = std::move(observer); }
