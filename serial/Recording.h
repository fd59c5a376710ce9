#pragma once

// A recording of what the program receives: every byte any source hands
// over, appended to a file exactly as it came, before anything reads it.
// Written on whichever thread reads the line, and flushed at each write, so
// a crash loses at most the last read. A failed write stops the recording;
// reading goes on. Standard C++ only.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "SerialDevice.h"

class TRecording {
 public:
  TRecording() = default;
  ~TRecording();
  TRecording(const TRecording&) = delete;
  TRecording& operator=(const TRecording&) = delete;

  // Opens `file` (bytes, as the user named it) to append to. Throws
  // EOleException naming it and why when it does not open; nothing is
  // recorded then.
  void Open(const std::string& file);
  // Appends `bytes` and flushes them, while recording; any thread.
  void Write(std::string_view bytes) noexcept;
  // Throws EOleException for a write that failed, until the user has seen
  // it; returns when none did.
  void TellFailure() const;

 private:
  mutable std::mutex lock_;
  std::FILE* file_ = nullptr;
  std::string name_;
  std::string failure_;
  std::shared_ptr<bool> seen_;
};

// A source whose every read is recorded: `source` itself in all else.
class TRecordedDevice final : public TSerialDevice {
 public:
  TRecordedDevice(std::unique_ptr<TSerialDevice> source, std::shared_ptr<TRecording> recording);

  [[nodiscard]] std::string PortName(std::int16_t port) const override {
    return source_->PortName(port);
  }
  [[nodiscard]] std::string ExampleName() const override { return source_->ExampleName(); }
  [[nodiscard]] std::string NameForUser(const std::string& device) const override {
    return source_->NameForUser(device);
  }
  void Open(const std::string& device, const TLineSettings& settings) override {
    source_->Open(device, settings);
  }
  void Reopen(const TLineSettings& settings) override { source_->Reopen(settings); }
  void WaitForLine(std::chrono::milliseconds most) override { source_->WaitForLine(most); }
  void Cancel() override { source_->Cancel(); }
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override {
    source_->Apply(settings, previous);
  }
  std::optional<std::string> Read(std::string& into) override;
  void Discard() override { source_->Discard(); }
  void Close() override { source_->Close(); }
  [[nodiscard]] std::string NotReopened() const override { return source_->NotReopened(); }
  [[nodiscard]] std::string Source() const override { return source_->Source(); }
  [[nodiscard]] std::string Label() const override { return source_->Label(); }
  [[nodiscard]] bool HasSpeed() const override { return source_->HasSpeed(); }
  [[nodiscard]] std::chrono::milliseconds RetryAfter(int failed) const override {
    return source_->RetryAfter(failed);
  }

  // The source recorded, for tests that reach into it.
  TSerialDevice& Recorded() { return *source_; }

 private:
  std::unique_ptr<TSerialDevice> source_;
  std::shared_ptr<TRecording> recording_;
};
