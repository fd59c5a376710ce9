#include "Recording.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "NamedFile.h"
#include "OleException.h"

namespace {

std::string Why(int error) {
  return error != 0 ? std::strerror(error) : std::string("the system gave no reason");
}

}  // namespace

TRecording::~TRecording() {
  if (file_ != nullptr) std::fclose(file_);
}

void TRecording::Open(const std::string& file) {
  const std::lock_guard held(lock_);
  name_ = file;
  errno = 0;
  // Binary and appended to: what came before stays, and every byte goes
  // in as it came.
  file_ = OpenNamedFile(file, "ab");
  if (file_ == nullptr) {
    ThrowOleException("Cannot record to " + file + ": " + Why(errno) +
                      "; the receiver is read without recording");
  }
}

void TRecording::Write(std::string_view bytes) noexcept {
  const std::lock_guard held(lock_);
  if (file_ == nullptr || bytes.empty()) return;
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  if (written && std::fflush(file_) == 0) return;
  const int error = errno;
  // Closing may fail too, on what could not be written; the file is left
  // as it is either way.
  std::fclose(file_);
  file_ = nullptr;
  try {
    failure_ = "Recording to " + name_ + " stopped: " + Why(error) + "; reading goes on";
    seen_ = std::make_shared<bool>(false);
  } catch (...) {
    // No memory for the report: the recording still stops.
    failure_.clear();
  }
}

void TRecording::TellFailure() const {
  std::string failure;
  std::shared_ptr<bool> seen;
  {
    const std::lock_guard held(lock_);
    if (failure_.empty() || (seen_ && *seen_)) return;
    failure = failure_;
    seen = seen_;
  }
  ThrowOleException(failure, seen);
}

TRecordedDevice::TRecordedDevice(std::unique_ptr<TSerialDevice> source,
                                 std::shared_ptr<TRecording> recording)
    : source_(std::move(source)), recording_(std::move(recording)) {}

std::optional<std::string> TRecordedDevice::Read(std::string& into) {
  const std::size_t before = into.size();
  std::optional<std::string> lost = source_->Read(into);
  const std::string_view all = into;
  recording_->Write(all.substr(before));
  return lost;
}
