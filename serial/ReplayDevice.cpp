#include "ReplayDevice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "NamedFile.h"

namespace {

// A byte is 10 bits on the line.
constexpr std::uint64_t kBitsPerByte = 10;
// What one read takes from the file at a time.
constexpr std::size_t kChunk = 4096;

// The file's last name, for the title.
std::string ShortName(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace

TReplayDevice::TReplayDevice(std::string file, std::shared_ptr<TClock> clock)
    : file_(std::move(file)), clock_(std::move(clock)) {}

TReplayDevice::~TReplayDevice() { Close(); }

std::string TReplayDevice::PortName(std::int16_t /*port*/) const { return file_; }

void TReplayDevice::Open(const std::string& /*device*/, const TLineSettings& settings) {
  Close();
  errno = 0;
  // Binary: the bytes as they were captured, line ends and all.
  stream_ = OpenNamedFile(file_, "rb");
  if (stream_ == nullptr) {
    throw EDeviceFailure(errno != 0 ? std::strerror(errno) : "it does not open");
  }
  ended_ = false;
  brought_ = 0;
  broughtBefore_ = 0;
  since_ = clock_->Now();
  bytesPerSecond_ =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(settings.Baud) / kBitsPerByte);
}

void TReplayDevice::Reopen(const TLineSettings& /*settings*/) {
  throw EDeviceFailure("a capture is not opened again");
}

std::uint64_t TReplayDevice::Due() const {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::microseconds>(clock_->Now() - since_).count();
  const std::uint64_t micros = elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
  const std::uint64_t total = broughtBefore_ + micros * bytesPerSecond_ / 1'000'000;
  return total > brought_ ? total - brought_ : 0;
}

void TReplayDevice::WaitForLine(std::chrono::milliseconds most) {
  std::stop_token token;
  {
    const std::lock_guard held(waitLock_);
    wait_ = std::stop_source();
    token = wait_.get_token();
  }
  if (stream_ == nullptr || ended_ || Due() > 0) {
    if (stream_ == nullptr || ended_) clock_->Sleep(most, token);
    return;
  }
  // The next byte's time, at most `most` from now.
  const auto next = std::chrono::milliseconds(1000 / bytesPerSecond_ + 1);
  clock_->Sleep(std::min(most, next), token);
}

void TReplayDevice::Cancel() {
  const std::lock_guard held(waitLock_);
  wait_.request_stop();
}

void TReplayDevice::Apply(const TLineSettings& settings, const TLineSettings& /*previous*/) {
  // What the old speed brought until now stays brought.
  broughtBefore_ = brought_ + Due();
  since_ = clock_->Now();
  bytesPerSecond_ =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(settings.Baud) / kBitsPerByte);
}

void TReplayDevice::Skip(std::uint64_t count) {
  std::array<char, kChunk> chunk{};
  while (count > 0 && !ended_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, kChunk));
    const std::size_t got = std::fread(chunk.data(), 1, want, stream_);
    brought_ += got;
    count -= got;
    if (got < want) ended_ = true;
  }
}

std::optional<std::string> TReplayDevice::Read(std::string& into) {
  if (stream_ == nullptr || ended_) return std::nullopt;
  std::uint64_t due = Due();
  // What the line brought beyond what waits for a read is gone, the oldest
  // first.
  if (due > kReplayKept) {
    Skip(due - kReplayKept);
    due = kReplayKept;
  }
  std::array<char, kChunk> chunk{};
  while (due > 0 && !ended_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(due, kChunk));
    const std::size_t got = std::fread(chunk.data(), 1, want, stream_);
    into.append(chunk.data(), got);
    brought_ += got;
    due -= got;
    if (got < want) ended_ = true;
  }
  // The file's end comes with its last byte, not a read later.
  if (!ended_ && std::feof(stream_) == 0) {
    const int next = std::fgetc(stream_);
    if (next == EOF) {
      ended_ = true;
    } else {
      std::ungetc(next, stream_);
    }
  }
  return std::nullopt;
}

void TReplayDevice::Discard() {
  if (stream_ != nullptr) Skip(Due());
}

void TReplayDevice::Close() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
}

std::string TReplayDevice::Source() const {
  return "重播 " + ShortName(file_) + (ended_ ? " (結束)" : "");
}
