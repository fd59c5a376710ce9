#include "ReplayLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Stop.h"

namespace {

// How often a wait for the log looks whether a stop was asked.
constexpr int kStopLookMs = 100;

}  // namespace

TLog::~TLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TLog::Open(const std::string& path) {
  // Not blocking: a read waits in poll() below, where a stop is seen however
  // it falls, not in read(), where a stop that came just before it would be
  // waited through.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) ::close(fd);
  return file_ != nullptr;
}

bool TLog::Empty() const {
  struct stat st {};
  return ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

TLog::TNext TLog::Next(std::string& line) {
  if (aheadRead_) {
    aheadRead_ = false;
    line.swap(ahead_);
    return aheadNext_;
  }
  return Read(line);
}

bool TLog::AtEnd() {
  if (!aheadRead_) {
    aheadNext_ = Read(ahead_);
    aheadRead_ = true;
  }
  return aheadNext_ == TNext::End;
}

bool TLog::Rewind() {
  aheadRead_ = false;
  back_.clear();
  return std::fseek(file_, 0, SEEK_SET) == 0;
}

TLog::TNext TLog::Read(std::string& line) {
  line.clear();
  bool ended = false;
  while (line.size() < kMaxLineBytes) {
    const int c = Get();
    if (c == EOF) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    line += static_cast<char>(c);
  }
  if (!ended && line.size() == kMaxLineBytes) {
    // A line end right after a full piece ends that piece.
    const int c = Get();
    if (c == '\n') {
      ended = true;
    } else if (c == '\r') {
      const int after = Get();
      ended = after == '\n';
      if (!ended) {
        Unget(after);
        Unget(c);
      }
    } else {
      Unget(c);
    }
  }
  if (!ended && line.empty())
    return std::ferror(file_) && !StopAsked() ? TNext::Failed : TNext::End;
  if (ended && !line.empty() && line.back() == '\r') line.pop_back();
  return TNext::Line;
}

// The next byte, or EOF; a read that a signal interrupts goes on unless the
// signal was to stop.
int TLog::Get() {
  if (!back_.empty()) {
    const auto c = static_cast<unsigned char>(back_.back());
    back_.pop_back();
    return c;
  }
  for (;;) {
    const int c = std::getc(file_);
    if (c != EOF || !std::ferror(file_) || StopAsked()) return c;
    if (errno != EINTR && errno != EAGAIN) return c;
    std::clearerr(file_);
    // Nothing there yet: wait for it, looking for a stop now and then.
    pollfd log{::fileno(file_), POLLIN, 0};
    while (!StopAsked() && ::poll(&log, 1, kStopLookMs) == 0) {
    }
  }
}

void TLog::Unget(int c) {
  if (c != EOF) back_.push_back(static_cast<char>(c));
}
