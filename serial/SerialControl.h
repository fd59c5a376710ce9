#pragma once

// The serial communications control: owns one serial port through this
// platform's device and buffers what arrives on it until ReceivedData is read.
// Standard C++ only; what touches the system is the device's (SerialDevice.h).
//
// - The control asks the device for what its line holds when it is read
//   (ReceivedData, InBufferCount). Until then the system keeps what arrives.
//   What does not fit in InBufferSize characters is dropped, as a hardware
//   overrun would drop it.
// - CommPort and InBufferSize cannot change while the port is open; Settings
//   apply to an open port at once. A refused value changes nothing.
// - ReceivedData hands over what is buffered (at most InputLen characters
//   when that is not 0) as the bytes that came, none when nothing came.
// - Only the line itself says the device went away (the device's Read).
//   Then reads first hand over what came before, then report the loss until
//   the user has seen that report. Meanwhile attempts to open the receiver
//   again go on, a quarter of a second apart, on a thread of their own, so
//   that no read waits for a device that is slow to open; each later read
//   says why the last one failed, or reads the receiver again once one has
//   opened it, emptied of what waited on it, as after the set-up.
//   PortOpen stays true meanwhile.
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
  explicit TSerialControl(std::unique_ptr<TSerialDevice> device);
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

  // Whether the receiver is away and no attempt to open it again has ended
  // since it went: the next read cannot tell yet why it is still away.
  bool Reopening() const;

  // The platform's device, for tests that reach into it.
  TSerialDevice& SerialDevice() { return *device_; }

  // Sees every property access before it runs, as "CommPort := 4" or
  // "PortOpen?"; it may throw to make that access fail. For tests of callers.
  using TAccessObserver = std::function<void(const std::string& access)>;
  void SetAccessObserver(TAccessObserver observer);

 public:
  // The attempts to open a lost receiver again (SerialControl.cpp).
  struct TReopening;

 private:
  void Observe(const std::string& access) const;
  void RequireOpen(const char* what) const;
  void RequireClosed(const char* property) const;
  std::string DescribeOpenFailure(const EDeviceFailure& failure) const;
  void TakeFromLine();
  void PutOnTheLine(const TLineSettings& settings);
  void Lose(const std::string& reason);
  void StartReopening();
  void EndReopening();
  void Recover();

  // Shared with an attempt to open the receiver again, which may outlive
  // the control.
  std::shared_ptr<TSerialDevice> device_;
  std::int16_t commPort_ = 1;
  std::int16_t inBufferSize_ = 1024;
  std::int16_t inputLen_ = 0;
  std::int16_t rThreshold_ = 0;
  TLineSettings settings_;
  // The program's view: true from PortOpen := true until PortOpen := false,
  // also while the device is away.
  bool open_ = false;
  // The device opened, as the user named it and as they read its name,
  // whether its variable named it, and the port with it as the texts name
  // them ("port 4 (/dev/ttyUSB0)").
  std::string deviceName_;
  std::string deviceShown_;
  bool deviceNamed_ = false;
  std::string portLabel_;
  std::string buffer_;
  // The device went away while open.
  bool lost_ = false;
  // The last loss as the report tells it ("Lost the receiver on ...: why"),
  // what becomes of the receiver, and whether the user has seen the report;
  // null when no loss is left to tell.
  std::string lossReport_;
  std::string lossNext_;
  std::shared_ptr<bool> lossSeen_;
  std::shared_ptr<TReopening> reopening_;
  TAccessObserver observer_;
};
