#pragma once

// A serial device kept in memory, for the control's and the form's own rules
// where no receiver is at hand: it notes what the control asks of it, hands
// over what a test puts on its line (noise when the line is not at the
// receiver's speed), fails or goes away when told to, and holds an attempt
// to open it again for as long as a test wants, as a port whose far end does
// not answer would, until it is cancelled.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Clock.h"
#include "SerialDevice.h"

class TFakeSerialDevice final : public TSerialDevice {
 public:
  // What the control asked, in order ("Open gps at 600,n,8,1", "Read", ...);
  // shared, so that it outlives the control that owns the device.
  using TCalls = std::vector<std::string>;
  // A wait on a silent line sleeps on `clock`, the one the control's thread
  // goes by: a line kept in memory brings nothing by itself, so what a test
  // puts on it is seen once the test moves that clock, and GoAway ends a
  // wait at once, as a hang-up does. Without one, a wait lasts its time, or
  // until Put or GoAway.
  explicit TFakeSerialDevice(std::shared_ptr<TCalls> calls = std::make_shared<TCalls>(),
                             std::shared_ptr<TClock> clock = nullptr);
  ~TFakeSerialDevice() override;
  TFakeSerialDevice(const TFakeSerialDevice&) = delete;
  TFakeSerialDevice& operator=(const TFakeSerialDevice&) = delete;

  // Turns true when the device is gone; shared, so that a test can wait for
  // a device that an attempt to open it again keeps beyond its control.
  std::shared_ptr<std::atomic<bool>> Destroyed = std::make_shared<std::atomic<bool>>(false);

  // Bytes the line holds; the next Read hands them over. Arriving: bytes
  // that come as the next Read runs, after anything the control dropped
  // just before it. Only while no thread of the control reads the line;
  // Put is for when one may.
  std::string Line;
  std::string Arriving;
  void Put(const std::string& bytes);
  // The receiver's line speed: read at another, what it sends comes as
  // noise. 0: any speed reads it.
  std::int32_t ReceiverSpeed = 0;
  // Words the next Open or Apply fails with, when set; a device that is
  // missing when OpenMissing is set.
  std::optional<std::string> OpenFailure;
  bool OpenMissing = false;
  std::optional<std::string> ApplyRefusal;
  // The same for the attempts to open it again, which run on a thread of the
  // control's: set at any time.
  void FailReopens(std::optional<std::string> why);
  void MissOnReopen(bool missing);
  // What NotReopened answers.
  std::string NotReopenedText;
  // What FoundSpeed answers: the speed the line was at before it was opened.
  std::optional<std::int32_t> SpeedFoundAtOpen;

  // The line goes away at the next Read; what it held is thrown away, as a
  // hang-up throws away what the system had not handed over.
  void GoAway(std::string reason);

  // While held, an attempt to open the device again does not return until
  // released or cancelled. Reopens() counts the attempts that began.
  void HoldReopens();
  void ReleaseReopens();
  int Reopens() const;

  bool IsOpen() const;
  TLineSettings OnTheLine() const;
  TCalls Calls() const;
  void ForgetCalls();

  [[nodiscard]] std::string PortName(std::int16_t port) const override;
  [[nodiscard]] std::string ExampleName() const override { return "port7"; }
  [[nodiscard]] std::string NameForUser(const std::string& device) const override;
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void WaitForLine(std::chrono::milliseconds most) override;
  void Cancel() override;
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  std::optional<std::string> Read(std::string& into) override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::string NotReopened() const override { return NotReopenedText; }
  [[nodiscard]] std::optional<std::int32_t> FoundSpeed() const override { return SpeedFoundAtOpen; }

 private:
  void Note(std::string call);

  // The control's thread opens and reads the device too.
  mutable std::mutex lock_;
  std::condition_variable released_;
  std::condition_variable arrived_;
  bool held_ = false;
  bool cancelled_ = false;
  // The wait in progress, which Cancel ends.
  std::stop_source* waiting_ = nullptr;
  int reopens_ = 0;
  std::optional<std::string> reopenFailure_;
  bool reopenMissing_ = false;
  std::shared_ptr<TCalls> calls_;
  std::shared_ptr<TClock> clock_;
  bool open_ = false;
  std::string device_;
  TLineSettings onTheLine_;
  std::optional<std::string> goingAway_;
};
