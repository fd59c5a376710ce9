#pragma once

// The serial device on Windows: a communications port opened through the
// Win32 API, read without waiting at each poll.

#include <cstdint>
#include <optional>
#include <string>

#include "SerialDevice.h"

class TWin32SerialDevice final : public TSerialDevice {
 public:
  TWin32SerialDevice() = default;
  ~TWin32SerialDevice() override;
  TWin32SerialDevice(const TWin32SerialDevice&) = delete;
  TWin32SerialDevice& operator=(const TWin32SerialDevice&) = delete;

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

  // The name CreateFile is given for `device`: a bare "COM<n>" gets the
  // "\\.\" in front that ports from COM10 up need, anything else is taken as
  // the user wrote it. UTF-16, from the ANSI code page.
  [[nodiscard]] static std::wstring SystemName(const std::string& device);

 private:
  void LoseLine(unsigned long error);

  // The open port's HANDLE; kept as a pointer so that this header needs no
  // <windows.h>.
  void* handle_ = nullptr;
  std::string device_;
  // The port the device stands for, to name its variable in the texts.
  std::int16_t port_ = 1;
  TArrival arrival_;
  std::optional<std::string> loss_;
};
