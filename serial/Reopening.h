#pragma once

// Opening a lost receiver again: attempts a quarter of a second apart, on
// the serial control's own thread, until one opens it or the control stops
// them. The control looks at what became of them at its reads.

#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>

#include "Clock.h"
#include "LineSettings.h"
#include "SerialDevice.h"

class TReopening {
 public:
  TReopening(TSerialDevice& device, TClock& clock, const TLineSettings& settings);

  // The attempts, on the control's thread.
  void Run(const std::stop_token& stop);

  // Settings given meanwhile: the next attempt opens at them.
  void SetSettings(const TLineSettings& settings);

  struct TOutcome {
    // The settings an attempt opened the receiver at.
    std::optional<TLineSettings> OpenedAt;
    // Why the last attempt failed; null while none has ended.
    std::exception_ptr Failure;
  };
  [[nodiscard]] TOutcome Outcome() const;

 private:
  TSerialDevice& device_;
  TClock& clock_;
  mutable std::mutex lock_;
  TLineSettings settings_;
  TOutcome outcome_;
};
