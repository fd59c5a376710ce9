#pragma once

// The one thing the serial control needs of a platform: a device it opens at
// line settings, that hands over what arrives on its line, and that says when
// the line went away. One implementation per platform (linux/, windows/).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "LineSettings.h"

// Why a device could not do what the control asked, in words for the user
// (UTF-8, no full stop at the end). The control puts the port in front.
class EDeviceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSerialDevice {
 public:
  // Takes each lot of bytes the device takes off the line.
  using TArrival = std::function<void(std::string_view bytes)>;

  virtual ~TSerialDevice() = default;

  // Where the bytes go; set once by the control, before the first Open.
  virtual void OnArrival(TArrival arrival) = 0;

  // The port number the next Open is for, told just before it: a text that
  // says how to name another device names that port's variable
  // (PortNames.h). A device whose texts never do so ignores it.
  virtual void ForPort(std::int16_t /*port*/) {}

  // Why this system's serial ports cannot frame `settings`; empty when they
  // can. Asked when the settings are given, before any device is open.
  [[nodiscard]] virtual std::string CannotFrame(const TLineSettings& settings) const = 0;

  // `device` (the name as the user gave it, bytes) as text for the user.
  [[nodiscard]] virtual std::string NameForUser(const std::string& device) const = 0;

  // Opens `device` for reading at `settings`, and notes what tells this
  // receiver from another device that later takes its name. Throws
  // EDeviceFailure saying why not; nothing stays open then.
  virtual void Open(const std::string& device, const TLineSettings& settings) = 0;

  // After a loss: opens the receiver again behind the same name at
  // `settings`, once it is shown to be the same receiver. Throws
  // EDeviceFailure saying why not (not there yet, another device, ...).
  virtual void Reopen(const TLineSettings& settings) = 0;

  // Puts `settings` on the open line. When the device refuses them it puts
  // `previous` back and throws EDeviceFailure saying why.
  virtual void Apply(const TLineSettings& settings, const TLineSettings& previous) = 0;

  // Hands over, through the arrival, what the line holds that was not handed
  // over yet. A device whose platform hands bytes over as they come (through
  // an event loop) has nothing left to do here.
  virtual void Collect() = 0;

  // Drops what waits on the line and was not handed over.
  virtual void Discard() = 0;

  // Closes the line, if open. Also after a loss.
  virtual void Close() = 0;

  // Why the line went away while open, once the line itself has said so;
  // nothing while it works. Cleared by Open and Reopen.
  [[nodiscard]] virtual std::optional<std::string> Loss() const = 0;

  // After a loss: why the device will not be opened again by itself, and what
  // to do instead; empty when it will be, once it comes back.
  [[nodiscard]] virtual std::string NotReopened() const = 0;
};

// This platform's device (linux/, windows/).
std::unique_ptr<TSerialDevice> MakeSerialDevice();
