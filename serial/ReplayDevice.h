#pragma once

// A capture played as a line would bring it: the file's bytes in order, as
// many as the line's speed has brought since it opened (a tenth of the baud
// a second, as 8 data bits with a start and a stop bit), by the control's
// clock. What the line would have lost between two reads is lost here too:
// no more than kReplayKept bytes wait. At the file's end nothing more comes,
// and the title says it has ended. Standard C++ only.

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "Clock.h"
#include "SerialDevice.h"

// What waits for a read at most, as a pseudo-terminal keeps about 20 KiB.
inline constexpr std::size_t kReplayKept = 20 * 1024;

class TReplayDevice final : public TSerialDevice {
 public:
  // `file` as the user named it (bytes).
  TReplayDevice(std::string file, std::shared_ptr<TClock> clock);
  ~TReplayDevice() override;
  TReplayDevice(const TReplayDevice&) = delete;
  TReplayDevice& operator=(const TReplayDevice&) = delete;

  [[nodiscard]] std::string PortName(std::int16_t port) const override;
  [[nodiscard]] std::string ExampleName() const override { return file_; }
  [[nodiscard]] std::string NameForUser(const std::string& device) const override { return device; }
  // Opens the file, whatever the port's device; the line starts now.
  void Open(const std::string& device, const TLineSettings& settings) override;
  // A capture is never lost.
  void Reopen(const TLineSettings& settings) override;
  void WaitForLine(std::chrono::milliseconds most) override;
  void Cancel() override;
  // Another speed goes on from what has come so far.
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  std::optional<std::string> Read(std::string& into) override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::string NotReopened() const override { return {}; }

  [[nodiscard]] std::string Source() const override;
  [[nodiscard]] std::string Label() const override { return "the capture " + file_; }

 private:
  // Bytes the line has brought by now that no read has taken.
  [[nodiscard]] std::uint64_t Due() const;
  void Skip(std::uint64_t count);

  std::string file_;
  std::shared_ptr<TClock> clock_;
  std::FILE* stream_ = nullptr;
  // The line's speed in bytes a second, and the time and count it went on
  // from when it opened or its speed changed.
  std::uint64_t bytesPerSecond_ = 960;
  TClock::TTime since_{};
  std::uint64_t broughtBefore_ = 0;
  // What the line has brought so far, taken or lost.
  std::uint64_t brought_ = 0;
  std::atomic<bool> ended_ = false;
  // The wait Cancel ends.
  std::mutex waitLock_;
  std::stop_source wait_;
};
