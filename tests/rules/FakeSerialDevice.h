#pragma once

// A serial device kept in memory, for the control's own rules where no
// receiver is at hand: it notes what the control asks of it, hands over what
// a test puts on its line, and fails or goes away when told to.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SerialDevice.h"

class TFakeSerialDevice final : public TSerialDevice {
 public:
  // What the control asked, in order ("Open gps at 600,n,8,1", "Collect",
  // ...); shared, so that it outlives the control that owns the device.
  using TCalls = std::vector<std::string>;
  explicit TFakeSerialDevice(std::shared_ptr<TCalls> calls = std::make_shared<TCalls>());

  // Bytes the line holds; the next Collect hands them over.
  std::string Line;
  // Words the next Open, Reopen or Apply fails with, when set.
  std::optional<std::string> OpenFailure;
  std::optional<std::string> ReopenFailure;
  std::optional<std::string> ApplyRefusal;
  // What CannotFrame and NotReopened answer.
  std::string Unframed;
  std::string NotReopenedText;

  // The line goes away at the next Collect, after handing over what it
  // holds, as a hang-up that follows the last bytes.
  void GoAway(std::string reason) { goingAway_ = std::move(reason); }

  bool IsOpen() const { return open_; }
  const TLineSettings& OnTheLine() const { return onTheLine_; }
  const TCalls& Calls() const { return *calls_; }
  void ForgetCalls() { calls_->clear(); }

  void OnArrival(TArrival arrival) override { arrival_ = std::move(arrival); }
  void ForPort(std::int16_t port) override;
  [[nodiscard]] std::string CannotFrame(const TLineSettings& settings) const override;
  [[nodiscard]] std::string NameForUser(const std::string& device) const override;
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  void Collect() override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::optional<std::string> Loss() const override { return loss_; }
  [[nodiscard]] std::string NotReopened() const override { return NotReopenedText; }

 private:
  std::shared_ptr<TCalls> calls_;
  TArrival arrival_;
  bool open_ = false;
  std::string device_;
  TLineSettings onTheLine_;
  std::optional<std::string> goingAway_;
  std::optional<std::string> loss_;
};
