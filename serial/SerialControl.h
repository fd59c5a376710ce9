#pragma once

// The serial communications control: owns one serial port through this
// platform's device and keeps what arrives on it until ReceivedData is read.
// Standard C++ only; what touches the system is the device's (SerialDevice.h).
// Every failure throws EOleException with a message for the user.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "Clock.h"
#include "LineReading.h"
#include "LineSettings.h"
#include "LineThread.h"
#include "LossReport.h"
#include "OleException.h"
#include "PortNames.h"
#include "ReceiveBuffer.h"
#include "Reopening.h"
#include "SerialDevice.h"

// 16-bit automation boolean: 0 is false, -1 is true. <windows.h> defines both
// as macros of these same values.
#ifndef VARIANT_TRUE
inline constexpr std::int16_t VARIANT_TRUE = -1;
inline constexpr std::int16_t VARIANT_FALSE = 0;
#endif

class TSerialControl {
 public:
  explicit TSerialControl(std::unique_ptr<TSerialDevice> device,
                          std::shared_ptr<TClock> clock = SystemClock());
  ~TSerialControl();
  TSerialControl(const TSerialControl&) = delete;
  TSerialControl& operator=(const TSerialControl&) = delete;

  // CommPort and InBufferSize cannot change while the port is open; Settings
  // go on an open line at once. A refused value changes nothing.
  [[nodiscard]] std::int16_t CommPort() const { return commPort_; }
  void SetCommPort(std::int16_t value);
  [[nodiscard]] std::int16_t InBufferSize() const { return inBufferSize_; }
  void SetInBufferSize(std::int16_t value);
  std::int16_t InBufferCount();
  void SetInBufferCount(std::int16_t value);
  [[nodiscard]] std::int16_t InputLen() const { return inputLen_; }
  void SetInputLen(std::int16_t value) { inputLen_ = value; }
  // True from PortOpen := true until PortOpen := false, also while the
  // receiver is away.
  [[nodiscard]] std::int16_t PortOpen() const {
    return std::holds_alternative<TClosed>(line_) ? VARIANT_FALSE : VARIANT_TRUE;
  }
  void SetPortOpen(std::int16_t value);
  [[nodiscard]] std::int16_t RThreshold() const { return rThreshold_; }
  void SetRThreshold(std::int16_t value) { rThreshold_ = value; }
  // The settings on the line, also while the control's thread tries speeds.
  [[nodiscard]] std::string Settings() const;
  void SetSettings(const std::string& value);

  // Everything that came since the last read, as the bytes that came. When
  // the line went away, what was kept before comes first, then the loss is
  // told until the user has seen it; meanwhile the receiver is looked for on
  // the control's own thread, and read again once it is back.
  std::string ReceivedData();

  // From now on the control reads its line on its own thread, a few times a
  // second, into its buffer; with `findSpeed` it first finds the line's
  // speed, the one at which a whole checksummed sentence arrives, and again
  // when only noise comes for a few seconds, and when the receiver is back
  // after a loss, from the speed it was at.
  void ReadOnItsOwn(bool findSpeed);
  [[nodiscard]] bool FindSpeed() const { return findSpeed_; }
  // The line's speed; nothing while it is being searched for.
  std::optional<std::int32_t> LineSpeed();
  // Runs when a search for the line's speed starts or ends, on whichever
  // thread that happens; null for nothing. Once this returns, an earlier
  // handler no longer runs.
  void OnLineSpeed(std::function<void()> handler);

  // Names the device for the port in place of its variable's; `namedBy`
  // says who named it ("--port").
  void NameDevice(const std::string& device, const std::string& namedBy);
  // The device the current CommPort stands for, as the bytes the user gave.
  [[nodiscard]] std::string Device() const { return PortDevice().Name; }

  // Whether the receiver is away and no attempt to open it again has ended
  // since it went: the next read cannot tell yet why it is still away.
  [[nodiscard]] bool Reopening() const;

  // The source in the serial port's place as the title names it, and
  // whether a speed means anything to it (SerialDevice.h).
  [[nodiscard]] std::string Source() const { return device_->Source(); }
  [[nodiscard]] bool HasSpeed() const { return device_->HasSpeed(); }

  // The platform's device, for tests that reach into it.
  TSerialDevice& SerialDevice() { return *device_; }

 private:
  // Who has the line, and what each holds for it. No one: the port is
  // closed.
  struct TClosed {};
  // The control's reads, at settings_.
  struct TReadAtTick {};
  // The control's thread, reading on its own into the buffer; the settings
  // on the line are the reading's.
  struct TOnItsOwn {
    std::unique_ptr<TLineReading> Reading;
  };
  // No one since the receiver went away. Attempts to open it again, on the
  // control's thread, at settings_; none when it will not come back by
  // itself (the loss said what to do). NoThread: the thread could not be
  // had for them.
  struct TAway {
    std::unique_ptr<TReopening> Reopening;
    std::exception_ptr NoThread;
  };
  using TLine = std::variant<TClosed, TReadAtTick, TOnItsOwn, TAway>;

  [[nodiscard]] TPortDevice PortDevice() const;
  void RequireOpen(const char* what) const;
  void RequireClosed(const char* property) const;
  void TakeNews();
  void TakeFromLine();
  void PutOnTheLine(const TLineSettings& settings, const TLineSettings& previous);
  void Lose(const std::string& why);
  void StartReopening(TAway& away);
  void Recover();
  void StartReadingOnItsOwn();
  void EndReadingOnItsOwn();
  void SpeedChanged();

  std::unique_ptr<TSerialDevice> device_;
  std::shared_ptr<TClock> clock_;
  std::int16_t commPort_ = 1;
  std::int16_t inBufferSize_ = 1024;
  std::int16_t inputLen_ = 0;
  std::int16_t rThreshold_ = 0;
  // The settings given, and those on the line while the control's thread
  // does not read it.
  TLineSettings settings_;
  std::optional<TPortDevice> named_;
  // The port and its device as the texts name them ("port 4
  // (/dev/ttyUSB0)"), and the device as the user reads its name.
  std::string portLabel_;
  std::string deviceShown_;
  TReceiveBuffer buffer_;
  TLossReport loss_;
  // Read on its own thread once open, finding the speed, found since the
  // port opened or the receiver came back.
  bool onItsOwn_ = false;
  bool findSpeed_ = false;
  bool speedFound_ = false;
  // Before the thread, whose jobs use what the states hold.
  TLine line_;
  std::mutex handlerLock_;
  std::function<void()> speedHandler_;
  // Last, so that it ends first: its jobs use the members above.
  TLineThread thread_;
};
