#include "SerialControl.h"

#include <system_error>
#include <utility>

namespace {

constexpr std::int16_t kMaxPortNumber = 255;

}  // namespace

TSerialControl::TSerialControl(std::unique_ptr<TSerialDevice> device, std::shared_ptr<TClock> clock)
    : device_(std::move(device)), clock_(std::move(clock)), thread_([this] { device_->Cancel(); }) {
  buffer_.SetSize(static_cast<std::size_t>(inBufferSize_));
}

TSerialControl::~TSerialControl() {
  thread_.Stop();
  device_->Close();
}

TPortDevice TSerialControl::PortDevice() const {
  if (named_) return *named_;
  if (std::optional<std::string> named = NamedDevice(commPort_)) {
    return {std::move(*named), PortVariable(commPort_)};
  }
  return {device_->PortName(commPort_), {}};
}

void TSerialControl::RequireOpen(const char* what) const {
  if (PortOpen() == VARIANT_FALSE) {
    ThrowOleException("Port " + std::to_string(commPort_) + " is not open: " + what +
                      " needs an open port");
  }
}

void TSerialControl::RequireClosed(const char* property) const {
  if (PortOpen() != VARIANT_FALSE) {
    ThrowOleException("Operation not valid while port is open: close port " +
                      std::to_string(commPort_) + " before changing " + property);
  }
}

// What the control's thread has done since the last look: reading on its
// own ends only when the line went away.
void TSerialControl::TakeNews() {
  if (!std::holds_alternative<TOnItsOwn>(line_) || thread_.Running()) return;
  EndReadingOnItsOwn();
}

void TSerialControl::EndReadingOnItsOwn() {
  thread_.Stop();
  const TLineReading::TOutcome outcome = std::get<TOnItsOwn>(line_).Reading->Outcome();
  line_ = TReadAtTick{};
  settings_ = outcome.OnTheLine;
  if (!outcome.Searching) speedFound_ = true;
  if (outcome.Lost) Lose(*outcome.Lost);
}

void TSerialControl::TakeFromLine() {
  std::string bytes;
  const std::optional<std::string> loss = device_->Read(bytes);
  buffer_.Keep(bytes);
  if (loss) Lose(*loss);
}

// The line said it went away: the device is closed, the report made while
// the device can still say what becomes of it, and the first attempt to open
// it again started, so that its answer is there by the next read.
void TSerialControl::Lose(const std::string& why) {
  device_->Close();
  TAway& away = line_.emplace<TAway>();
  // It may come back at another speed: found again at once, the speed it
  // was at tried first.
  speedFound_ = false;
  const std::string notReopened = device_->NotReopened();
  const bool forGood = !notReopened.empty();
  loss_.Make(portLabel_, why,
             forGood ? notReopened : "It is opened again by itself when it comes back");
  if (!forGood) StartReopening(away);
}

void TSerialControl::StartReopening(TAway& away) {
  away.NoThread = nullptr;
  away.Reopening = std::make_unique<TReopening>(*device_, *clock_, settings_);
  try {
    thread_.Start(
        [reopening = away.Reopening.get()](const std::stop_token& stop) { reopening->Run(stop); });
  } catch (const std::system_error&) {
    away.NoThread = std::current_exception();
  }
}

// While the receiver is away: the loss told until the user has seen it, then
// why the last attempt to open it again failed. Returns once one has opened
// it, with the line read again.
void TSerialControl::Recover() {
  TAway& away = std::get<TAway>(line_);
  const bool forGood = !away.Reopening;
  const TReopening::TOutcome outcome = forGood ? TReopening::TOutcome{} : away.Reopening->Outcome();
  if (outcome.OpenedAt) {
    thread_.Stop();
    line_ = TReadAtTick{};
    // As after the set-up: nothing from before this read, such as what
    // waited on a device that was someone else's a moment ago.
    device_->Discard();
    if (*outcome.OpenedAt != settings_) PutOnTheLine(settings_, *outcome.OpenedAt);
    if (onItsOwn_) StartReadingOnItsOwn();
    return;
  }
  const std::exception_ptr noThread = std::exchange(away.NoThread, nullptr);
  if (noThread) StartReopening(away);

  if (loss_.Unseen()) loss_.Tell();
  if (forGood) return;
  const std::string label = device_->Label();
  const std::string port = "The receiver on " +
                           (label.empty() ? "port " + std::to_string(commPort_) : label) +
                           " is still away: ";
  const std::exception_ptr failure = noThread ? noThread : outcome.Failure;
  if (!failure) ThrowOleException(port + deviceShown_ + " is still being opened");
  try {
    std::rethrow_exception(failure);
  } catch (const EDeviceFailure& e) {
    if (!label.empty()) ThrowOleException(port + e.what());
    ThrowOleException(port + OpenFailureText(e, PortDevice(), commPort_, device_->ExampleName()));
  } catch (const std::exception& e) {
    ThrowOleException(port + e.what());
  } catch (...) {
    ThrowOleException(port + deviceShown_ + " could not be opened");
  }
}

void TSerialControl::StartReadingOnItsOwn() {
  const TLineReading::TPlan plan{.SearchFirst = findSpeed_ && !speedFound_,
                                 .WatchSpeed = findSpeed_};
  auto reading = std::make_unique<TLineReading>(*device_, *clock_, buffer_, settings_, plan,
                                                [this] { SpeedChanged(); });
  try {
    thread_.Start([reading = reading.get()](const std::stop_token& stop) { reading->Run(stop); });
  } catch (const std::system_error&) {
    // No thread to read on: the reads take the line, at its speed.
    return;
  }
  line_ = TOnItsOwn{std::move(reading)};
  if (plan.SearchFirst) SpeedChanged();
}

void TSerialControl::SpeedChanged() {
  const std::lock_guard held(handlerLock_);
  if (speedHandler_) speedHandler_();
}

void TSerialControl::SetCommPort(std::int16_t value) {
  RequireClosed("CommPort");
  if (value < 1 || value > kMaxPortNumber) {
    ThrowOleException("Invalid port number " + std::to_string(value) +
                      ": ports are numbered from 1 to " + std::to_string(kMaxPortNumber));
  }
  commPort_ = value;
}

void TSerialControl::SetInBufferSize(std::int16_t value) {
  RequireClosed("InBufferSize");
  if (value < 1) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": InBufferSize must be at least 1");
  }
  inBufferSize_ = value;
  buffer_.SetSize(static_cast<std::size_t>(value));
}

std::int16_t TSerialControl::InBufferCount() {
  RequireOpen("InBufferCount");
  TakeNews();
  if (std::holds_alternative<TReadAtTick>(line_)) TakeFromLine();
  return static_cast<std::int16_t>(buffer_.Count());
}

void TSerialControl::SetInBufferCount(std::int16_t value) {
  RequireOpen("InBufferCount");
  if (value != 0) {
    ThrowOleException("Invalid property value " + std::to_string(value) +
                      ": InBufferCount can only be set to 0, which empties the receive buffer");
  }
  TakeNews();
  buffer_.Clear();
  if (std::holds_alternative<TReadAtTick>(line_)) device_->Discard();
}

void TSerialControl::SetPortOpen(std::int16_t value) {
  const bool wanted = value != VARIANT_FALSE;
  if (wanted == (PortOpen() != VARIANT_FALSE)) return;
  if (!wanted) {
    thread_.Stop();
    line_ = TClosed{};
    loss_.Forget();
    device_->Close();
    buffer_.Clear();
    return;
  }
  const TPortDevice device = PortDevice();
  // A source in the port's place names itself.
  const std::string label = device_->Label();
  deviceShown_ = label.empty() ? device_->NameForUser(device.Name) : label;
  portLabel_ =
      label.empty() ? "port " + std::to_string(commPort_) + " (" + deviceShown_ + ")" : label;
  buffer_.Clear();
  try {
    device_->Open(device.Name, settings_);
  } catch (const EDeviceFailure& e) {
    if (!label.empty()) ThrowOleException("Cannot open " + label + ": " + e.what());
    ThrowOleException("Cannot open port " + std::to_string(commPort_) + ": " +
                      OpenFailureText(e, device, commPort_, device_->ExampleName()));
  }
  loss_.Forget();
  speedFound_ = false;
  line_ = TReadAtTick{};
  if (onItsOwn_) StartReadingOnItsOwn();
}

std::string TSerialControl::Settings() const {
  if (const auto* own = std::get_if<TOnItsOwn>(&line_)) {
    return own->Reading->Outcome().OnTheLine.Text();
  }
  return settings_.Text();
}

void TSerialControl::SetSettings(const std::string& value) {
  const TLineSettings parsed = ParseSettings(value);
  // Settings given win over finding the line's speed.
  const bool onItsOwn = std::holds_alternative<TOnItsOwn>(line_);
  if (onItsOwn) EndReadingOnItsOwn();
  findSpeed_ = false;
  if (std::holds_alternative<TReadAtTick>(line_)) PutOnTheLine(parsed, settings_);
  // A receiver that is away gets them when it is opened again.
  if (const auto* away = std::get_if<TAway>(&line_); away != nullptr && away->Reopening) {
    away->Reopening->SetSettings(parsed);
  }
  settings_ = parsed;
  if (onItsOwn && std::holds_alternative<TReadAtTick>(line_)) StartReadingOnItsOwn();
}

// Puts `settings` on the open line, where `previous` are now; a refusal
// leaves those.
void TSerialControl::PutOnTheLine(const TLineSettings& settings, const TLineSettings& previous) {
  try {
    device_->Apply(settings, previous);
  } catch (const EDeviceFailure& e) {
    ThrowOleException("Cannot use the settings " + settings.Text() + " on " + portLabel_ + ": " +
                      e.what());
  }
}

std::string TSerialControl::ReceivedData() {
  RequireOpen("ReceivedData");
  TakeNews();
  if (std::holds_alternative<TReadAtTick>(line_)) TakeFromLine();
  // What was kept before the receiver went away is handed over first.
  if (std::holds_alternative<TAway>(line_) && buffer_.Count() == 0) {
    Recover();
    if (std::holds_alternative<TReadAtTick>(line_)) TakeFromLine();
  }
  // It came back before the report of its loss reached the user (a report
  // was open then): the loss is told now, and what came since waits.
  if (loss_.Unseen() && !std::holds_alternative<TAway>(line_)) loss_.TellBack();
  return buffer_.TakeAll();
}

void TSerialControl::ReadOnItsOwn(bool findSpeed) {
  onItsOwn_ = true;
  findSpeed_ = findSpeed;
  TakeNews();
  if (std::holds_alternative<TReadAtTick>(line_)) StartReadingOnItsOwn();
}

std::optional<std::int32_t> TSerialControl::LineSpeed() {
  TakeNews();
  const auto* own = std::get_if<TOnItsOwn>(&line_);
  if (own == nullptr) return settings_.Baud;
  const TLineReading::TOutcome outcome = own->Reading->Outcome();
  if (outcome.Searching) return std::nullopt;
  return outcome.OnTheLine.Baud;
}

void TSerialControl::OnLineSpeed(std::function<void()> handler) {
  const std::lock_guard held(handlerLock_);
  speedHandler_ = std::move(handler);
}

void TSerialControl::NameDevice(const std::string& device, const std::string& namedBy) {
  named_ = TPortDevice{device, namedBy};
}

bool TSerialControl::Reopening() const {
  const auto* away = std::get_if<TAway>(&line_);
  if (away == nullptr || !away->Reopening) return false;
  const TReopening::TOutcome outcome = away->Reopening->Outcome();
  return !outcome.OpenedAt && !outcome.Failure;
}
