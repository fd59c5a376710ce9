#pragma once

// The one thing the serial control needs of a platform: a device it opens at
// line settings, that hands over what its line holds when asked, and whose
// read says when the line went away. One implementation per platform
// (linux/: the terminal interface, windows/: the communications API), and
// the other sources the control reads the same way: a replayed capture
// (ReplayDevice.h) and, per platform, gpsd, TCP and UDP (Source.h).

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "LineSettings.h"

// Why a device could not do what the control asked, in words for the user
// (UTF-8, no full stop at the end). The control puts the port in front.
class EDeviceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nothing is there by the device's name. The control words it, since it
// knows who named it; what() is the name as the user reads it.
class EDeviceMissing : public EDeviceFailure {
 public:
  using EDeviceFailure::EDeviceFailure;
};

class TSerialDevice {
 public:
  virtual ~TSerialDevice() = default;

  // This system's own name for serial port `port` ("/dev/ttyS3", "COM4" for
  // port 4), and a name a receiver on another device often has, for the
  // texts that say how to name one.
  [[nodiscard]] virtual std::string PortName(std::int16_t port) const = 0;
  [[nodiscard]] virtual std::string ExampleName() const = 0;

  // `device` (the name as the user gave it, bytes) as text for the user.
  [[nodiscard]] virtual std::string NameForUser(const std::string& device) const = 0;

  // Opens `device` for reading at `settings`, held for this program alone,
  // and notes what tells this receiver from another device that later takes
  // its name. Throws EDeviceMissing when nothing is there, EDeviceFailure
  // saying why for anything else; nothing stays open then.
  virtual void Open(const std::string& device, const TLineSettings& settings) = 0;

  // After a loss: opens the receiver again at `settings`, once it is shown
  // to be the same receiver. Throws as Open does, also when what is there
  // now is not the receiver. It may take long (a system that waits for the
  // far end), so the control runs it on a thread of its own, and asks
  // nothing else of the device meanwhile but Cancel.
  virtual void Reopen(const TLineSettings& settings) = 0;

  // Returns once the line holds something to read, or has gone away, or
  // after `most` on a silent line; at once when it holds something already.
  // What it found is left for Read.
  virtual void WaitForLine(std::chrono::milliseconds most) = 0;

  // Makes a Reopen or a WaitForLine that waits return now, from another
  // thread. It may come just before the call it is meant for, so the caller
  // repeats it until that call has returned; a call that does not wait is
  // not disturbed, a later wait may return early.
  virtual void Cancel() = 0;

  // Puts `settings` on the open line. When the device refuses them it puts
  // `previous` back and throws EDeviceFailure saying why.
  virtual void Apply(const TLineSettings& settings, const TLineSettings& previous) = 0;

  // Appends everything the line holds now to `into`, without waiting.
  // Returns why the line went away when this read found it gone; nothing
  // while it works, an empty line included. A hang-up throws away what the
  // system had not handed over yet.
  virtual std::optional<std::string> Read(std::string& into) = 0;

  // Drops what waits on the line.
  virtual void Discard() = 0;

  // Closes the line, if open. Also after a loss.
  virtual void Close() = 0;

  // After a loss: why the device will not be opened again by itself, and what
  // to do instead; empty when it will be, once it comes back.
  [[nodiscard]] virtual std::string NotReopened() const = 0;

  // A source other than the serial port, as the window's title names it
  // after the reading ("gpsd localhost:2947", "重播 drive.nmea (結束)"), from
  // any thread; empty for the serial port, which the title does not name.
  [[nodiscard]] virtual std::string Source() const { return {}; }
  // Such a source as the control's texts name it ("gpsd at
  // localhost:2947"), in place of the port and its device; empty for the
  // serial port.
  [[nodiscard]] virtual std::string Label() const { return {}; }
  // Whether a line speed means anything to it: not to a source that brings
  // whole sentences over the network, whose speed is never searched for.
  [[nodiscard]] virtual bool HasSpeed() const { return true; }
  // How long after the `failed`th attempt in a row to open it again the
  // next one starts (from 1): a serial port is tried a quarter of a second
  // apart, a peer on the network is given longer and longer.
  [[nodiscard]] virtual std::chrono::milliseconds RetryAfter(int /*failed*/) const {
    return std::chrono::milliseconds{250};
  }
};
