/*
 * Requests that act on the port are logged before they are carried out, so one that fails still
 * shows in the log. Open and Reopen then either throw the words a test has set or record the
 * settings now on the line and forget an earlier loss. Collect passes waiting bytes to the arrival
 * handler and only then turns a pending departure into a loss.
 */
#include "FakeSerialDevice.h"

#include <utility>

TFakeSerialDevice::TFakeSerialDevice(std::shared_ptr<TCalls> calls) : calls_(std::move(calls)) {}

void TFakeSerialDevice::ForPort(std::int16_t port) {
  calls_->push_back("ForPort " + std::to_string(port));
}

std::string TFakeSerialDevice::CannotFrame(const TLineSettings& /*settings*/) const {
  return Unframed;
}

// Marked, so that a test sees where the control used the name for the user
// rather than the bytes.
std::string TFakeSerialDevice::NameForUser(const std::string& device) const {
  return "<" + device + ">";
}

void TFakeSerialDevice::Open(const std::string& device, const TLineSettings& settings) {
  calls_->push_back("Open " + device + " at " + settings.Text);
  // Thrown before any state changes. OpenFailure stays set, so a second Open fails as well.
  if (OpenFailure) throw EDeviceFailure(*OpenFailure);
  open_ = true;
  device_ = device;
  onTheLine_ = settings;
  loss_.reset();
}

void TFakeSerialDevice::Reopen(const TLineSettings& settings) {
  calls_->push_back("Reopen at " + settings.Text);
  if (ReopenFailure) throw EDeviceFailure(*ReopenFailure);
  open_ = true;
  onTheLine_ = settings;
  loss_.reset();
}

void TFakeSerialDevice::Apply(const TLineSettings& settings, const TLineSettings& previous) {
  calls_->push_back("Apply " + settings.Text + " after " + previous.Text);
  if (ApplyRefusal) {
    // A refused change leaves the line at the settings the caller passed as previous.
    onTheLine_ = previous;
    throw EDeviceFailure(*ApplyRefusal);
  }
  onTheLine_ = settings;
}

void TFakeSerialDevice::Collect() {
  calls_->push_back("Collect");
  if (!open_ || loss_) return;
  // Line is emptied before the handler runs, so bytes it adds wait for the next Collect.
  if (!Line.empty()) arrival_(std::exchange(Line, {}));
  if (goingAway_) loss_ = std::exchange(goingAway_, std::nullopt);
}

void TFakeSerialDevice::Discard() {
  calls_->push_back("Discard");
  Line.clear();
}

void TFakeSerialDevice::Close() {
  calls_->push_back("Close");
  open_ = false;
}
