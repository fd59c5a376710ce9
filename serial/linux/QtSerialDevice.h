#pragma once

// The serial control's device on Linux: a Qt Serial Port. Qt's read
// notification takes what arrives off the line on the owner's event loop,
// and each lot is handed over to the control as it comes; nothing else reads
// the line.

#include <sys/types.h>

#include <QByteArray>
#include <QSerialPort>

#include "DeviceIdentity.h"
#include "SerialDevice.h"

class TQtSerialDevice final : public TSerialDevice {
 public:
  // `owner` becomes the Qt port's parent, so it is found among the owner's
  // children; none for a device of its own.
  explicit TQtSerialDevice(QObject* owner = nullptr);
  ~TQtSerialDevice() override;
  TQtSerialDevice(const TQtSerialDevice&) = delete;
  TQtSerialDevice& operator=(const TQtSerialDevice&) = delete;

  void OnArrival(TArrival arrival) override;
  void ForPort(std::int16_t port) override;
  [[nodiscard]] std::string CannotFrame(const TLineSettings& settings) const override;
  [[nodiscard]] std::string NameForUser(const std::string& device) const override;
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  void Collect() override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::optional<std::string> Loss() const override;
  [[nodiscard]] std::string NotReopened() const override;

 private:
  void HandOver();
  void ClosePort();
  void OnError(QSerialPort::SerialPortError error);
  bool Put(const TLineSettings& settings);
  void OpenAt(const TLineSettings& settings, dev_t expected);
  std::string NotTheReceiver(const struct stat* now) const;
  bool ClosedPseudoTerminal() const;
  std::string Name() const;

  QSerialPort port_;
  TArrival arrival_;
  std::int16_t portNumber_ = 1;
  // The device as the user named it (the bytes they gave), and where the
  // system finds it; kept for opening it again.
  QByteArray name_;
  QByteArray location_;
  // What the device was when it was opened, and the name itself when it is a
  // link: whatever takes the name later is opened only if it is the same
  // receiver.
  TDeviceIdentity identity_;
  TNameLink link_;
  std::optional<std::string> loss_;
};
