#pragma once

// The serial control's device on Windows: a communications port opened
// through the Win32 API, held for this program alone, and read without
// waiting whenever the control asks.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "SerialDevice.h"

class TWin32SerialDevice final : public TSerialDevice {
 public:
  TWin32SerialDevice();
  ~TWin32SerialDevice() override;
  TWin32SerialDevice(const TWin32SerialDevice&) = delete;
  TWin32SerialDevice& operator=(const TWin32SerialDevice&) = delete;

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

  // The name CreateFile is given for `device`: a bare "COM<n>" gets the
  // "\\.\" in front that ports from COM10 up need, anything else is taken as
  // the user wrote it. UTF-16, from the ANSI code page.
  [[nodiscard]] static std::wstring SystemName(const std::string& device);

 private:
  // Why the line went away, from the error a call on it gave.
  static std::string LossOf(unsigned long error);

  // The open port's HANDLE; kept as a pointer so that this header needs no
  // <windows.h>.
  void* handle_ = nullptr;
  std::string device_;
  // The port's speed as the open found it.
  unsigned long foundBaud_ = 0;
  // The event Cancel sets to end a WaitForLine.
  void* cancelled_ = nullptr;
  // The thread in Reopen or WaitForLine, whose call Cancel cancels.
  std::mutex callerLock_;
  void* caller_ = nullptr;
  // Makes the calling thread the one Cancel cancels, until the returned
  // guard goes.
  class TCancellable;
};
