#include "Win32SerialDevice.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "OleException.h"
#include "ReceiverSpeeds.h"
#include "WideText.h"

namespace {

// What the driver is asked to queue between polls. The control's own
// buffer (InBufferSize) decides what is kept; this only has to outlast two
// ticks at the fastest line, 115200 baud.
constexpr DWORD kDriverQueue = 32 * 1024;

HANDLE Handle(void* handle) { return static_cast<HANDLE>(handle); }

// "COM4", "com12": a port by the bare name Windows gives it.
bool BarePortName(const std::string& device) {
  const auto letter = [&](std::size_t i, char lower) {
    return (static_cast<unsigned char>(device[i]) | 0x20) == static_cast<unsigned char>(lower);
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return device.size() > 3 && letter(0, 'c') && letter(1, 'o') && letter(2, 'm') &&
         std::all_of(device.begin() + 3, device.end(), digit);
}

BYTE DcbParity(TLineSettings::TParity parity) {
  switch (parity) {
    case TLineSettings::TParity::None:
      return NOPARITY;
    case TLineSettings::TParity::Even:
      return EVENPARITY;
    case TLineSettings::TParity::Odd:
      return ODDPARITY;
    case TLineSettings::TParity::Mark:
      return MARKPARITY;
    case TLineSettings::TParity::Space:
      return SPACEPARITY;
  }
  return NOPARITY;
}

BYTE DcbStopBits(TLineSettings::TStopBits stopBits) {
  switch (stopBits) {
    case TLineSettings::TStopBits::One:
      return ONESTOPBIT;
    case TLineSettings::TStopBits::OneAndHalf:
      return ONE5STOPBITS;
    case TLineSettings::TStopBits::Two:
      return TWOSTOPBITS;
  }
  return ONESTOPBIT;
}

// Puts `settings` on the port: the line's framing, no flow control, every
// byte passed on as it came. Returns 0, or the error SetCommState gave.
DWORD Configure(HANDLE port, const TLineSettings& settings) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(port, &dcb)) return ::GetLastError();
  dcb.BaudRate = static_cast<DWORD>(settings.Baud);
  dcb.ByteSize = static_cast<BYTE>(settings.DataBits);
  dcb.Parity = DcbParity(settings.Parity);
  dcb.fParity = settings.Parity == TLineSettings::TParity::None ? FALSE : TRUE;
  dcb.StopBits = DcbStopBits(settings.StopBits);
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  // A line error must not stop the reads until someone clears it.
  dcb.fAbortOnError = FALSE;
  // The modem lines up, as a POSIX system leaves them after opening, for a
  // receiver that takes its power or its go-ahead from them.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  return ::SetCommState(port, &dcb) ? 0 : ::GetLastError();
}

// Why a port refused settings, after "refuses the settings ...".
std::string DescribeRefusal(DWORD error) {
  if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
      error == ERROR_INVALID_FUNCTION) {
    return "the device does not support them";
  }
  return SystemErrorText(error);
}

}  // namespace

TWin32SerialDevice::TWin32SerialDevice()
    : cancelled_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

TWin32SerialDevice::~TWin32SerialDevice() {
  Close();
  if (cancelled_ != nullptr) ::CloseHandle(Handle(cancelled_));
}

// Windows names its serial ports by number.
std::string TWin32SerialDevice::PortName(std::int16_t port) const {
  return "COM" + std::to_string(port);
}

std::string TWin32SerialDevice::ExampleName() const { return "COM7"; }

std::string TWin32SerialDevice::NameForUser(const std::string& device) const {
  return Utf8Text(WideText(CP_ACP, device));
}

std::wstring TWin32SerialDevice::SystemName(const std::string& device) {
  const std::wstring name = WideText(CP_ACP, device);
  return BarePortName(device) ? L"\\\\.\\" + name : name;
}

void TWin32SerialDevice::Open(const std::string& device, const TLineSettings& settings) {
  Close();
  device_ = device;
  const std::string name = NameForUser(device);
  // Read only, and shared with no one: the receiver has one reader.
  HANDLE port = ::CreateFileW(SystemName(device).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        throw EDeviceMissing(name);
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        throw EDeviceFailure(name +
                             " is in use by another program, or you have no permission to use "
                             "it (" +
                             SystemErrorText(error) + ")");
      default:
        throw EDeviceFailure(name + " could not be opened: " + SystemErrorText(error));
    }
  }
  const auto fail = [&](const std::string& why) {
    ::CloseHandle(port);
    throw EDeviceFailure(why);
  };
  // The driver's queue is a wish it may round or ignore.
  ::SetupComm(port, kDriverQueue, kDriverQueue);
  DCB probe{};
  probe.DCBlength = sizeof probe;
  if (!::GetCommState(port, &probe)) {
    // A file or another device: it opens, but has no line to set.
    fail(name + " could not be opened as a serial port: " + SystemErrorText(::GetLastError()));
  }
  const DWORD foundBaud = probe.BaudRate;
  if (const DWORD error = Configure(port, settings); error != 0) {
    fail(name + " refuses the settings " + settings.Text() + " (" + DescribeRefusal(error) + ")");
  }
  // Reads return at once with what the driver holds, possibly nothing.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (!::SetCommTimeouts(port, &timeouts)) {
    fail(name + " could not be opened: " + SystemErrorText(::GetLastError()));
  }
  handle_ = port;
  foundBaud_ = foundBaud;
}

class TWin32SerialDevice::TCancellable {
 public:
  explicit TCancellable(TWin32SerialDevice& device) : device_(device) {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self_, 0,
                      FALSE, DUPLICATE_SAME_ACCESS);
    const std::lock_guard held(device_.callerLock_);
    device_.caller_ = self_;
  }
  ~TCancellable() {
    const std::lock_guard held(device_.callerLock_);
    device_.caller_ = nullptr;
    if (self_ != nullptr) ::CloseHandle(self_);
  }
  TCancellable(const TCancellable&) = delete;
  TCancellable& operator=(const TCancellable&) = delete;

 private:
  TWin32SerialDevice& device_;
  HANDLE self_ = nullptr;
};

void TWin32SerialDevice::Reopen(const TLineSettings& settings) {
  // Cancel cancels the open this thread is in, when it waits (a Bluetooth
  // port's far end that does not answer).
  const TCancellable cancellable(*this);
  // A port's name on Windows is the port's own: whatever answers to it now is
  // the receiver's port.
  Open(device_, settings);
}

// Asks the driver how much it holds, every kPollPeriod, until it holds
// something, fails or `most` is out; a Cancel ends the pause at once. A
// ReadFile with a total timeout would sleep out its whole timeout under
// Wine even once bytes have come, and the driver's count is one thing both
// Windows and Wine keep up to the byte. A port that fails here fails the
// next Read too.
void TWin32SerialDevice::WaitForLine(std::chrono::milliseconds most) {
  if (handle_ == nullptr || cancelled_ == nullptr) return;
  constexpr auto kPollPeriod = std::chrono::milliseconds(10);
  const auto until = std::chrono::steady_clock::now() + most;
  for (;;) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(Handle(handle_), &errors, &status) || status.cbInQue > 0) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    const auto pause = std::min(left, kPollPeriod);
    if (::WaitForSingleObject(Handle(cancelled_), static_cast<DWORD>(pause.count())) ==
        WAIT_OBJECT_0) {
      return;
    }
  }
}

void TWin32SerialDevice::Cancel() {
  // An auto-reset event: a Cancel no wait was there for ends the next wait
  // early, which a caller that repeats Cancel allows.
  if (cancelled_ != nullptr) ::SetEvent(Handle(cancelled_));
  const std::lock_guard held(callerLock_);
  if (caller_ != nullptr) ::CancelSynchronousIo(Handle(caller_));
}

void TWin32SerialDevice::Apply(const TLineSettings& settings, const TLineSettings& previous) {
  if (handle_ == nullptr) return;
  if (const DWORD error = Configure(Handle(handle_), settings); error != 0) {
    Configure(Handle(handle_), previous);
    throw EDeviceFailure(DescribeRefusal(error));
  }
}

std::optional<std::string> TWin32SerialDevice::Read(std::string& into) {
  if (handle_ == nullptr) return std::nullopt;
  DWORD errors = 0;
  COMSTAT status{};
  // The line's own state: this fails once the port has gone (unplugged, or
  // its driver stopped). It also clears an overrun (CE_RXOVER, CE_OVERRUN):
  // those bytes are gone, and reading goes on.
  if (!::ClearCommError(Handle(handle_), &errors, &status)) return LossOf(::GetLastError());
  std::array<char, 4096> chunk;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(Handle(handle_), chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                    nullptr)) {
      return LossOf(::GetLastError());
    }
    into.append(chunk.data(), got);
    if (got < chunk.size()) return std::nullopt;
  }
}

std::optional<std::int32_t> TWin32SerialDevice::FoundSpeed() const {
  if (handle_ == nullptr || !IsReceiverSpeed(foundBaud_)) return std::nullopt;
  return static_cast<std::int32_t>(foundBaud_);
}

void TWin32SerialDevice::Discard() {
  if (handle_ != nullptr) ::PurgeComm(Handle(handle_), PURGE_RXCLEAR);
}

void TWin32SerialDevice::Close() {
  if (handle_ == nullptr) return;
  ::CloseHandle(Handle(handle_));
  handle_ = nullptr;
}

std::string TWin32SerialDevice::NotReopened() const { return {}; }

std::string TWin32SerialDevice::LossOf(unsigned long error) {
  return "the device failed: " + SystemErrorText(error);
}
