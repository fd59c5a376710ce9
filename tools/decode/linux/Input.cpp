#include "Input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A stream that brings nothing for this long has paused: what came before is
// one read. Longer than a byte takes at 600 baud, or than a writer is kept
// off the processor on a busy machine, so that a pipe fed as fast as it is
// read is cut as the file it carries would be.
constexpr int kPauseMs = 50;

}  // namespace

TInput::TInput(const char* path) {
  if (path == nullptr) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    own_ = true;
  }
  struct stat status {};
  if (fd_ < 0 || ::fstat(fd_, &status) != 0) {
    error_ = errno;
    if (own_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  if (S_ISDIR(status.st_mode)) {
    error_ = EISDIR;
    if (own_) ::close(fd_);
    fd_ = -1;
    return;
  }
  stream_ = !S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode);
}

TInput::~TInput() {
  if (own_ && fd_ >= 0) ::close(fd_);
}

long TInput::ReadSystem(char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input left non-blocking by whoever started the tool.
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    error_ = errno;
    return -1;
  }
}

bool TInput::MoreComes() {
  pollfd wait{fd_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&wait, 1, kPauseMs);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // the read after says what is wrong
  }
}
