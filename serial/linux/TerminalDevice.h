#pragma once

// The serial control's device on Linux: a terminal device opened through the
// system's terminal interface, raw at the line's settings, held for this
// program alone, and read without waiting whenever the control asks.

#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "DeviceIdentity.h"
#include "SerialDevice.h"

class TTerminalDevice final : public TSerialDevice {
 public:
  // `sysfsRoot` and `devRoot` are where the system lists its devices and
  // keeps their nodes; a test gives trees of its own.
  explicit TTerminalDevice(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");
  ~TTerminalDevice() override;
  TTerminalDevice(const TTerminalDevice&) = delete;
  TTerminalDevice& operator=(const TTerminalDevice&) = delete;

  [[nodiscard]] std::string PortName(std::int16_t port) const override;
  [[nodiscard]] std::string ExampleName() const override;
  [[nodiscard]] std::string NameForUser(const std::string& device) const override;
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void WaitForLine(std::chrono::milliseconds most) override;
  void Cancel() override;
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  std::optional<std::string> Read(std::string& into) override;
  [[nodiscard]] std::optional<std::int32_t> FoundSpeed() const override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::string NotReopened() const override;

 private:
  void OpenAt(const TLineSettings& settings, dev_t expected);
  std::optional<std::string> Take(int line, dev_t expected, const TLineSettings& settings,
                                  struct stat& st, termios& found) const;
  std::string NotTheReceiver(const struct stat* now) const;
  bool ClosedPseudoTerminal() const;
  [[nodiscard]] std::string MissingName() const;

  std::string sysfsRoot_;
  std::string devRoot_;

  int line_ = -1;
  // Written by Cancel, to wake a wait on the line; -1 when none could be
  // had, and a wait then lasts its time.
  int wake_ = -1;
  // The terminal's settings as they were found, put back when it is closed.
  termios found_{};
  // The device as the user named it (the bytes they gave), that name as
  // they read it, and where the system finds it now; kept for opening it
  // again.
  std::string name_;
  std::string shown_;
  std::string location_;
  // What the device was when it was opened, and the links from the name to
  // it, when it is one: whatever takes the name later is opened only if it
  // is the same receiver.
  TDeviceIdentity identity_;
  std::vector<TNameLink> links_;
};
