#pragma once

// The serial communications control: owns one serial port through this
// platform's device and buffers what arrives on it until ReceivedData is read.
// Standard C++ only; what touches the system is the device's (SerialDevice.h).
//
// - What the device takes off the line goes into a buffer of InBufferSize
//   characters; what arrives while it is full is dropped, as a hardware
//   overrun would drop it.
// - CommPort and InBufferSize cannot change while the port is open; Settings
//   apply to an open port at once. A refused value changes nothing.
// - ReceivedData hands over what is buffered (at most InputLen characters
//   when that is not 0) as the bytes that came, none when nothing came.
// - Only the line itself says the device went away (the device's Loss).
//   Then reads first hand over what came before, then one read reports the
//   loss; every later read opens the receiver again at the same settings, or
//   says why not. PortOpen stays true meanwhile.
// - Every failure throws EOleException with a message for the user.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "LineSettings.h"
#include "OleException.h"
#include "SerialDevice.h"

// 16-bit automation boolean: 0 is false, -1 is true. <windows.h> defines both
// as macros of these same values.
#ifndef VARIANT_TRUE
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;
#endif

class TSerialControl {
 public:
  explicit TSerialControl(std::unique_ptr<TSerialDevice> device = MakeSerialDevice());
  ~TSerialControl();
  TSerialControl(const TSerialControl&) = delete;
  TSerialControl& operator=(const TSerialControl&) = delete;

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
  std::string Settings() const;
  void SetSettings(const std::string& value);
  std::string ReceivedData();

  // The device the current CommPort stands for (PortNames.h), as the bytes
  // the user gave.
  std::string Device() const;

  // The platform's device, for tests that reach into it.
  TSerialDevice& SerialDevice() { return *device_; }

  // Sees every property access before it runs, as "CommPort := 4" or
  // "PortOpen?"; it may throw to make that access fail. For tests of callers.
  using TAccessObserver = std::function<void(const std::string& access)>;
  void SetAccessObserver(TAccessObserver observer);

 private:
  void Observe(const std::string& access) const;
  void RequireOpen(const char* what) const;
  void RequireClosed(const char* property) const;
  std::string PortLabel() const;
  void Receive(std::string_view bytes);
  void Recover();

  std::unique_ptr<TSerialDevice> device_;
  std::int16_t commPort_ = 1;
  std::int16_t inBufferSize_ = 1024;
  std::int16_t inputLen_ = 0;
  std::int16_t rThreshold_ = 0;
  TLineSettings settings_;
  // The program's view: true from PortOpen := true until PortOpen := false,
  // also while the device is away.
  bool open_ = false;
  // The device opened, as the user named it.
  std::string deviceName_;
  std::string buffer_;
  // The device went away while open: why, and whether a read has said so.
  bool lost_ = false;
  std::string lostReason_;
  bool lossReported_ = false;
  TAccessObserver observer_;
};
