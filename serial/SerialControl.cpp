#include "SerialControl.h"

#include <algorithm>
#include <utility>

#include "PortNames.h"

namespace {

constexpr std::int16_t kMaxPortNumber = 255;

}  // namespace

TSerialControl::TSerialControl(std::unique_ptr<TSerialDevice> device) : device_(std::move(device)) {
  device_->OnArrival([this](std::string_view bytes) { Receive(bytes); });
}

TSerialControl::~TSerialControl() {
  open_ = false;
  device_->Close();
}

void TSerialControl::Observe(const std::string& access) const {
  if (observer_) observer_(access);
}

void TSerialControl::RequireOpen(const char* what) const {
  if (!open_) {
    ThrowOleException("Port " + std::to_string(commPort_) + " is not open: " + what +
                      " needs an open port");
  }
}

void TSerialControl::RequireClosed(const char* property) const {
  if (open_) {
    ThrowOleException("Operation not valid while port is open: close port " +
                      std::to_string(commPort_) + " before changing " + property);
  }
}

std::string TSerialControl::PortLabel() const {
  return "port " + std::to_string(commPort_) + " (" + device_->NameForUser(deviceName_) + ")";
}

// What does not fit is dropped, as a hardware overrun would drop it.
void TSerialControl::Receive(std::string_view bytes) {
  if (!open_) return;
  const std::size_t size = static_cast<std::size_t>(inBufferSize_);
  const std::size_t room = buffer_.size() < size ? size - buffer_.size() : 0;
  buffer_.append(bytes.substr(0, std::min(room, bytes.size())));
}

// While the device is away: report it once, then try to get it back at
// every read. Returns normally once it is open again.
void TSerialControl::Recover() {
  device_->Close();
  if (!lossReported_) {
    lossReported_ = true;
    std::string next = device_->NotReopened();
    if (next.empty()) next = "It is opened again by itself when it comes back";
    ThrowOleException("Lost the receiver on " + PortLabel() + ": " + lostReason_ + ". " + next);
  }
  try {
    device_->Reopen(settings_);
  } catch (const EDeviceFailure& e) {
    ThrowOleException("The receiver on port " + std::to_string(commPort_) +
                      " is still away: " + e.what());
  }
  lost_ = false;
  lossReported_ = false;
}

std::int16_t TSerialControl::CommPort() const {
  Observe("CommPort?");
  return commPort_;
}

void TSerialControl::SetCommPort(std::int16_t value) {
  Observe("CommPort := " + std::to_string(value));
  RequireClosed("CommPort");
  if (value < 1 || value > kMaxPortNumber) {
    ThrowOleException("Invalid port number " + std::to_string(value) +
                      ": ports are numbered from 1 to " + std::to_string(kMaxPortNumber));
  }
  commPort_ = value;
}

std::int16_t TSerialControl::InBufferSize() const {
  Observe("InBufferSize?");
  return inBufferSize_;
}

void TSerialControl::SetInBufferSize(std::int16_t value) {
  Observe("InBufferSize := " + std::to_string(value));
  RequireClosed("InBufferSize");
  if (value < 1) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": InBufferSize must be at least 1");
  }
  inBufferSize_ = value;
}

std::int16_t TSerialControl::InBufferCount() {
  Observe("InBufferCount?");
  RequireOpen("InBufferCount");
  if (!lost_) device_->Collect();
  return static_cast<std::int16_t>(buffer_.size());
}

void TSerialControl::SetInBufferCount(std::int16_t value) {
  Observe("InBufferCount := " + std::to_string(value));
  RequireOpen("InBufferCount");
  if (value != 0) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": InBufferCount can only be set to 0, which empties the receive buffer");
  }
  buffer_.clear();
  if (!lost_) device_->Discard();
}

std::int16_t TSerialControl::InputLen() const {
  Observe("InputLen?");
  return inputLen_;
}

void TSerialControl::SetInputLen(std::int16_t value) {
  Observe("InputLen := " + std::to_string(value));
  if (value < 0) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": InputLen must be 0 (everything) or more");
  }
  inputLen_ = value;
}

std::int16_t TSerialControl::PortOpen() const {
  Observe("PortOpen?");
  return open_ ? VARIANT_TRUE : VARIANT_FALSE;
}

void TSerialControl::SetPortOpen(std::int16_t value) {
  Observe("PortOpen := " + std::to_string(value));
  const bool wanted = value != VARIANT_FALSE;
  if (wanted == open_) return;
  if (!wanted) {
    open_ = false;
    lost_ = false;
    device_->Close();
    buffer_.clear();
    return;
  }
  deviceName_ = Device();
  buffer_.clear();
  device_->ForPort(commPort_);
  try {
    device_->Open(deviceName_, settings_);
  } catch (const EDeviceFailure& e) {
    ThrowOleException("Cannot open port " + std::to_string(commPort_) + ": " + e.what());
  }
  buffer_.reserve(static_cast<std::size_t>(inBufferSize_));
  lost_ = false;
  lossReported_ = false;
  open_ = true;
}

std::int16_t TSerialControl::RThreshold() const {
  Observe("RThreshold?");
  return rThreshold_;
}

void TSerialControl::SetRThreshold(std::int16_t value) {
  Observe("RThreshold := " + std::to_string(value));
  if (value < 0) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": RThreshold must be 0 or more");
  }
  rThreshold_ = value;
}

std::string TSerialControl::Settings() const {
  Observe("Settings?");
  return settings_.Text;
}

void TSerialControl::SetSettings(const std::string& value) {
  Observe("Settings := " + value);
  const TLineSettings parsed = ParseSettings(value);
  const std::string unframed = device_->CannotFrame(parsed);
  if (!unframed.empty()) ThrowOleException("Invalid Settings \"" + value + "\": " + unframed);
  // An open port takes new settings at once, as the receiver may need them;
  // a receiver that is away gets them when it is opened again.
  if (open_ && !lost_) {
    try {
      device_->Apply(parsed, settings_);
    } catch (const EDeviceFailure& e) {
      ThrowOleException("Cannot use the settings " + parsed.Text + " on " + PortLabel() + ": " +
                        e.what());
    }
  }
  settings_ = parsed;
}

std::string TSerialControl::ReceivedData() {
  Observe("ReceivedData?");
  RequireOpen("ReceivedData");
  if (!lost_) {
    device_->Collect();
    if (std::optional<std::string> loss = device_->Loss()) {
      lost_ = true;
      lossReported_ = false;
      lostReason_ = std::move(*loss);
    }
  }
  // What arrived before the device went away is handed over first.
  if (lost_ && buffer_.empty()) Recover();

  const std::size_t count = inputLen_ == 0
                                ? buffer_.size()
                                : std::min(static_cast<std::size_t>(inputLen_), buffer_.size());
  std::string data = buffer_.substr(0, count);
  buffer_.erase(0, count);
  return data;
}

std::string TSerialControl::Device() const { return DeviceOfPort(commPort_); }

void TSerialControl::SetAccessObserver(TAccessObserver observer) {
  observer_ = std::move(observer);
}
