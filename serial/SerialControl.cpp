#include "SerialControl.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "PortNames.h"

namespace {

constexpr std::int16_t kMaxPortNumber = 255;

// How long a failed attempt to open the lost receiver again waits before
// the next: a receiver plugged back in is found well before the next tick.
constexpr std::chrono::milliseconds kRetryAfter{250};

}  // namespace

// The attempts to open the lost receiver again, one after the other on a
// thread of their own until one opens it. The thread and the control share
// this; whichever goes last frees it.
struct TSerialControl::TReopening {
  std::mutex Lock;
  std::condition_variable Changed;
  // The settings the next attempt opens the receiver at.
  TLineSettings Settings;
  // Set by the thread: why the last attempt failed (null: none ended yet),
  // or that one opened the receiver, at these settings; and that it is done.
  std::exception_ptr Failure;
  bool Opened = false;
  TLineSettings OpenedAt;
  bool Finished = false;
  // Set by the control: no more attempts; what one opens after this is
  // closed by the thread.
  bool Stopped = false;
};

namespace {

// Runs the attempts until one opens the receiver or the control stops them.
void Reattempt(const std::shared_ptr<TSerialDevice>& device,
               const std::shared_ptr<TSerialControl::TReopening>& reopening) {
  std::unique_lock lock(reopening->Lock);
  while (!reopening->Stopped) {
    const TLineSettings settings = reopening->Settings;
    lock.unlock();
    std::exception_ptr failure;
    try {
      device->Reopen(settings);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (!failure) {
      if (reopening->Stopped) {
        device->Close();
      } else {
        reopening->Opened = true;
        reopening->OpenedAt = settings;
      }
      break;
    }
    reopening->Failure = failure;
    reopening->Changed.notify_all();
    reopening->Changed.wait_for(lock, kRetryAfter, [&] { return reopening->Stopped; });
  }
  reopening->Finished = true;
  reopening->Changed.notify_all();
}

}  // namespace

TSerialControl::TSerialControl(std::unique_ptr<TSerialDevice> device)
    : device_(std::move(device)) {}

TSerialControl::~TSerialControl() {
  if (reopening_) {
    const std::lock_guard lock(reopening_->Lock);
    // The program ends: it does not wait for a device that is slow to open.
    if (!reopening_->Finished) {
      reopening_->Stopped = true;
      reopening_->Changed.notify_all();
      return;
    }
  }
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

// The device's words for why it could not be opened; a device that is not
// there is worded here, where it is known who named it. The system's own
// name for the port often has no receiver behind it, or none at all: any
// failure of it says how to name the receiver's device instead. No question
// mark: the error display would put a full stop after it.
std::string TSerialControl::DescribeOpenFailure(const EDeviceFailure& failure) const {
  const bool missing = dynamic_cast<const EDeviceMissing*>(&failure) != nullptr;
  const std::string variable = PortVariable(commPort_);
  if (deviceNamed_) {
    if (!missing) return failure.what();
    return std::string(failure.what()) + ", named by " + variable +
           ", does not exist. Check that the receiver is plugged in";
  }
  return std::string(failure.what()) + (missing ? " does not exist" : "") +
         ". If the receiver is on another device, name it in the environment variable " + variable +
         " (for example " + variable + "=" + device_->ExampleName() + ")";
}

// What the line holds goes into the buffer; what does not fit is dropped, as
// a hardware overrun would drop it.
void TSerialControl::TakeFromLine() {
  if (!open_ || lost_) return;
  const auto size = static_cast<std::size_t>(inBufferSize_);
  const std::size_t room = buffer_.size() < size ? size - buffer_.size() : 0;
  if (const std::optional<std::string> loss = device_->Read(buffer_, room)) Lose(*loss);
}

// The line said it went away: the device is closed, the report made while
// the device can still say what becomes of it, and the first attempt to open
// it again started, so that its answer is there by the next read.
void TSerialControl::Lose(const std::string& reason) {
  device_->Close();
  lost_ = true;
  std::string next = device_->NotReopened();
  if (next.empty()) next = "It is opened again by itself when it comes back";
  lossReport_ = "Lost the receiver on " + portLabel_ + ": " + reason;
  lossNext_ = next;
  lossSeen_ = std::make_shared<bool>(false);
  StartReopening();
}

void TSerialControl::StartReopening() {
  auto reopening = std::make_shared<TReopening>();
  reopening->Settings = settings_;
  reopening_ = reopening;
  try {
    std::thread(Reattempt, device_, reopening).detach();
  } catch (const std::system_error&) {
    // No thread to open it on: the reads say so.
    reopening->Failure = std::current_exception();
    reopening->Finished = true;
  }
}

// Stops the attempts and waits for the one under way to end; then the device
// may be open.
void TSerialControl::EndReopening() {
  if (!reopening_) return;
  {
    std::unique_lock lock(reopening_->Lock);
    reopening_->Stopped = true;
    reopening_->Changed.notify_all();
    reopening_->Changed.wait(lock, [this] { return reopening_->Finished; });
  }
  reopening_.reset();
}

// While the receiver is away: the loss told until the user has seen it, then
// why the last attempt to open it again failed. Returns once one has opened
// it.
void TSerialControl::Recover() {
  bool opened = false;
  bool finished = false;
  std::exception_ptr failure;
  TLineSettings openedAt;
  {
    const std::lock_guard lock(reopening_->Lock);
    opened = reopening_->Opened;
    finished = reopening_->Finished;
    failure = reopening_->Failure;
    openedAt = reopening_->OpenedAt;
  }
  if (opened) {
    reopening_.reset();
    lost_ = false;
    // As after the set-up: nothing from before this read, such as what
    // waited on a device that was someone else's a moment ago.
    device_->Discard();
    // Settings given while the attempt was under way go on the line now.
    if (openedAt != settings_) {
      const TLineSettings given = std::exchange(settings_, openedAt);
      PutOnTheLine(given);
      settings_ = given;
    }
    return;
  }
  // The attempts ended without a thread to run them: the next read tries
  // again.
  if (finished) StartReopening();

  if (!*lossSeen_) ThrowOleException(lossReport_ + ". " + lossNext_, lossSeen_);
  const std::string port = "The receiver on port " + std::to_string(commPort_) + " is still away: ";
  if (!failure) ThrowOleException(port + deviceShown_ + " is still being opened");
  try {
    std::rethrow_exception(failure);
  } catch (const EDeviceFailure& e) {
    ThrowOleException(port + DescribeOpenFailure(e));
  } catch (const std::exception& e) {
    ThrowOleException(port + e.what());
  } catch (...) {
    ThrowOleException(port + deviceShown_ + " could not be opened");
  }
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
  TakeFromLine();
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
    EndReopening();
    open_ = false;
    lost_ = false;
    lossSeen_.reset();
    device_->Close();
    buffer_.clear();
    return;
  }
  const std::optional<std::string> named = NamedDevice(commPort_);
  deviceNamed_ = named.has_value();
  deviceName_ = named ? *named : device_->PortName(commPort_);
  deviceShown_ = device_->NameForUser(deviceName_);
  portLabel_ = "port " + std::to_string(commPort_) + " (" + deviceShown_ + ")";
  buffer_.clear();
  try {
    device_->Open(deviceName_, settings_);
  } catch (const EDeviceFailure& e) {
    ThrowOleException("Cannot open port " + std::to_string(commPort_) + ": " +
                      DescribeOpenFailure(e));
  }
  buffer_.reserve(static_cast<std::size_t>(inBufferSize_));
  lost_ = false;
  lossSeen_.reset();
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
  if (reopening_) {
    const std::lock_guard lock(reopening_->Lock);
    reopening_->Settings = parsed;
  }
  if (open_ && !lost_) PutOnTheLine(parsed);
  settings_ = parsed;
}

// Puts `settings` on the open line, where settings_ are now; a refusal leaves
// those.
void TSerialControl::PutOnTheLine(const TLineSettings& settings) {
  try {
    device_->Apply(settings, settings_);
  } catch (const EDeviceFailure& e) {
    ThrowOleException("Cannot use the settings " + settings.Text + " on " + portLabel_ + ": " +
                      e.what());
  }
}

std::string TSerialControl::ReceivedData() {
  Observe("ReceivedData?");
  RequireOpen("ReceivedData");
  if (lossSeen_ && *lossSeen_ && !lost_) lossSeen_.reset();
  TakeFromLine();
  // What arrived before the receiver went away is handed over first.
  if (lost_ && buffer_.empty()) {
    Recover();
    TakeFromLine();
  }
  // It came back before the report of its loss reached the user (a report
  // was open then): the loss is told now, and what came since waits.
  if (lossSeen_ && !*lossSeen_ && !lost_) {
    ThrowOleException(lossReport_ + ". It has been opened again", lossSeen_);
  }

  const std::size_t count = inputLen_ == 0
                                ? buffer_.size()
                                : std::min(static_cast<std::size_t>(inputLen_), buffer_.size());
  std::string data = buffer_.substr(0, count);
  buffer_.erase(0, count);
  return data;
}

std::string TSerialControl::Device() const {
  return NamedDevice(commPort_).value_or(device_->PortName(commPort_));
}

bool TSerialControl::Reopening() const {
  if (!reopening_) return false;
  const std::lock_guard lock(reopening_->Lock);
  return !reopening_->Opened && !reopening_->Failure;
}

void TSerialControl::SetAccessObserver(TAccessObserver observer) {
  observer_ = std::move(observer);
}
