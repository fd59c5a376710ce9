#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "OleException.h"

// 16-bit automation boolean: 0 is false, -1 is true.
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;

// The serial communications control: owns one serial port and buffers what
// arrives on it until ReceivedData is read.
//
// - Receiving runs on the owner's thread through Qt's event loop into a buffer
//   of InBufferSize characters; what arrives while it is full is dropped.
// - CommPort and InBufferSize cannot change while the port is open; Settings
//   apply to an open port at once. A refused value changes nothing.
// - ReceivedData hands over what is buffered (at most InputLen characters
//   when that is not 0) as the bytes that came, none when nothing came.
// - InBufferCount counts what a read would hand over: it first moves what Qt
//   has read off the device into the buffer, dropping what does not fit.
// - Only the line itself says the device went away: a hang-up, or an error
//   a fresh look at the line gets. Then reads first hand over what came
//   before, then one read reports the loss; every later read opens the
//   device behind the same name again at the same settings, once it is shown
//   to be the same receiver (see NotTheReceiver in TMSComm.cpp), or says why
//   not. PortOpen stays true meanwhile.
// - Every failure throws EOleException with a message for the user.
class TMSComm : public QObject {
  Q_OBJECT

 public:
  explicit TMSComm(QObject* parent = nullptr);
  ~TMSComm() override;

  std::int16_t CommPort() const;
  void SetCommPort(std::int16_t value);
  std::int16_t InBufferSize() const;
  void SetInBufferSize(std::int16_t value);
  std::int16_t InBufferCount();
  void SetInBufferCount(std::int16_t value);
  std::int16_t InputLen() const;
  void SetInputLen(std::int16_t value);
  std::int16_t PortOpen() const;
  void SetPortOpen(std::int16_t value);
  std::int16_t RThreshold() const;
  void SetRThreshold(std::int16_t value);
  QString Settings() const;
  void SetSettings(const QString& value);
  QByteArray ReceivedData();

  // The device the current CommPort stands for: SATWATCHER_COM<n> when it is
  // set, else the platform's name for serial port n (/dev/ttyS<n-1>, COM<n>);
  // as its bytes, and as text for the user.
  QByteArray DevicePath() const;
  QString DeviceName() const;

  // Sees every property access before it runs, as "CommPort := 4" or
  // "PortOpen?"; it may throw to make that access fail. For tests of callers.
  using TAccessObserver = std::function<void(const std::string& access)>;
  void SetAccessObserver(TAccessObserver observer);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
