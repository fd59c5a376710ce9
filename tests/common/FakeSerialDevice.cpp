/*
 * Stands in for a port with plain memory: bytes gather in Line and Arriving, Read moves them to
 * the caller, and fields set beforehand decide which calls throw. One mutex guards the call log
 * and the private state. A held Reopen blocks on released_; a WaitForLine blocks on arrived_, or
 * on the clock when there is one, and Cancel ends either.
 */
#include "FakeSerialDevice.h"

#include <algorithm>
#include <utility>

TFakeSerialDevice::TFakeSerialDevice(std::shared_ptr<TCalls> calls, std::shared_ptr<TClock> clock)
    : calls_(std::move(calls)), clock_(std::move(clock)) {}

TFakeSerialDevice::~TFakeSerialDevice() { *Destroyed = true; }

// Takes lock_ itself, and the mutex is not recursive, so a caller must not hold it yet; Reopen,
// which does, appends to the log directly.
void TFakeSerialDevice::Note(std::string call) {
  const std::lock_guard lock(lock_);
  calls_->push_back(std::move(call));
}

TFakeSerialDevice::TCalls TFakeSerialDevice::Calls() const {
  const std::lock_guard lock(lock_);
  return *calls_;
}

void TFakeSerialDevice::ForgetCalls() {
  const std::lock_guard lock(lock_);
  calls_->clear();
}

void TFakeSerialDevice::FailReopens(std::optional<std::string> why) {
  const std::lock_guard lock(lock_);
  reopenFailure_ = std::move(why);
}

void TFakeSerialDevice::MissOnReopen(bool missing) {
  const std::lock_guard lock(lock_);
  reopenMissing_ = missing;
}

void TFakeSerialDevice::Put(const std::string& bytes) {
  {
    const std::lock_guard lock(lock_);
    Line += bytes;
  }
  arrived_.notify_all();
}

void TFakeSerialDevice::GoAway(std::string reason) {
  {
    const std::lock_guard lock(lock_);
    goingAway_ = std::move(reason);
    // A hang-up ends a wait on the line, as it does on a terminal.
    if (waiting_ != nullptr) waiting_->request_stop();
  }
  arrived_.notify_all();
}

bool TFakeSerialDevice::IsOpen() const {
  const std::lock_guard lock(lock_);
  return open_;
}

TLineSettings TFakeSerialDevice::OnTheLine() const {
  const std::lock_guard lock(lock_);
  return onTheLine_;
}

void TFakeSerialDevice::HoldReopens() {
  const std::lock_guard lock(lock_);
  held_ = true;
}

void TFakeSerialDevice::ReleaseReopens() {
  {
    const std::lock_guard lock(lock_);
    held_ = false;
  }
  released_.notify_all();
}

int TFakeSerialDevice::Reopens() const {
  const std::lock_guard lock(lock_);
  return reopens_;
}

std::string TFakeSerialDevice::PortName(std::int16_t port) const {
  return "port" + std::to_string(port);
}

// Marked, so that a test sees where the control used the name for the user
// rather than the bytes.
std::string TFakeSerialDevice::NameForUser(const std::string& device) const {
  return "<" + device + ">";
}

void TFakeSerialDevice::Open(const std::string& device, const TLineSettings& settings) {
  // Logged before the checks, so a failed open shows in the log too, while open_ and device_ keep
  // their old values.
  Note("Open " + device + " at " + settings.Text());
  if (OpenMissing) throw EDeviceMissing(NameForUser(device));
  if (OpenFailure) throw EDeviceFailure(*OpenFailure);
  const std::lock_guard lock(lock_);
  open_ = true;
  device_ = device;
  onTheLine_ = settings;
}

void TFakeSerialDevice::Reopen(const TLineSettings& settings) {
  std::unique_lock lock(lock_);
  calls_->push_back("Reopen at " + settings.Text());
  ++reopens_;
  // Forgets an earlier Cancel; only one that comes while this attempt is held can end it.
  cancelled_ = false;
  released_.wait(lock, [this] { return !held_ || cancelled_; });
  if (cancelled_) throw EDeviceFailure("the open was cancelled");
  if (reopenMissing_) throw EDeviceMissing(NameForUser(device_));
  if (reopenFailure_) throw EDeviceFailure(*reopenFailure_);
  open_ = true;
  onTheLine_ = settings;
}

void TFakeSerialDevice::WaitForLine(std::chrono::milliseconds most) {
  std::unique_lock lock(lock_);
  const auto holds = [this] { return !Line.empty() || !Arriving.empty() || goingAway_; };
  if (holds()) return;
  std::stop_source cancel;
  // Points into this stack frame, so it is set, used and cleared only under lock_.
  waiting_ = &cancel;
  if (clock_) {
    // Sleeping with lock_ held would block the very Cancel or GoAway meant to end the sleep.
    lock.unlock();
    clock_->Sleep(most, cancel.get_token());
    lock.lock();
  } else {
    // Cancel brings no bytes, so without the stop check the woken wait would go back to sleep.
    arrived_.wait_for(lock, most, [&] { return holds() || cancel.stop_requested(); });
  }
  waiting_ = nullptr;
}

void TFakeSerialDevice::Cancel() {
  {
    const std::lock_guard lock(lock_);
    cancelled_ = true;
    if (waiting_ != nullptr) waiting_->request_stop();
  }
  released_.notify_all();
  arrived_.notify_all();
}

void TFakeSerialDevice::Apply(const TLineSettings& settings, const TLineSettings& previous) {
  Note("Apply " + settings.Text() + " after " + previous.Text());
  const std::lock_guard lock(lock_);
  if (ApplyRefusal) {
    onTheLine_ = previous;
    throw EDeviceFailure(*ApplyRefusal);
  }
  onTheLine_ = settings;
}

std::optional<std::string> TFakeSerialDevice::Read(std::string& into) {
  Note("Read");
  const std::lock_guard lock(lock_);
  // A closed device reports no loss and keeps its bytes for a later open.
  if (!open_) return std::nullopt;
  Line += std::exchange(Arriving, {});
  if (goingAway_) {
    Line.clear();
    // The reason is handed over once; the next Read finds an ordinary line again.
    return std::exchange(goingAway_, std::nullopt);
  }
  // At another speed a UART makes noise of what the receiver sends.
  if (ReceiverSpeed != 0 && onTheLine_.Baud != ReceiverSpeed) {
    // The count of bytes stays: with ReceiverSpeed 4800 and the line at 9600, "abc" arrives as
    // three F8 bytes.
    std::fill(Line.begin(), Line.end(), '\xf8');
  }
  into += std::exchange(Line, {});
  return std::nullopt;
}

void TFakeSerialDevice::Discard() {
  Note("Discard");
  const std::lock_guard lock(lock_);
  // Arriving is left alone, so its bytes still reach the next Read.
  Line.clear();
}

void TFakeSerialDevice::Close() {
  Note("Close");
  const std::lock_guard lock(lock_);
  open_ = false;
}
