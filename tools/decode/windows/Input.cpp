#include "Input.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

namespace {

// A pipe that holds nothing more for this long has paused: what came before
// is one read. As on Linux.
constexpr int kPauseMs = 50;

}  // namespace

TInput::TInput(const char* path) {
  if (path == nullptr) {
    fd_ = 0;  // in binary mode, set by main
  } else {
    fd_ = ::_open(path, _O_RDONLY | _O_BINARY);
    own_ = true;
  }
  struct _stat64 status {};
  if (fd_ < 0 || ::_fstat64(fd_, &status) != 0) {
    error_ = errno;
    if (own_ && fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    return;
  }
  if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
    error_ = EISDIR;
    if (own_) ::_close(fd_);
    fd_ = -1;
    return;
  }
  stream_ = (status.st_mode & _S_IFMT) != _S_IFREG;
}

TInput::~TInput() {
  if (own_ && fd_ >= 0) ::_close(fd_);
}

long TInput::ReadSystem(char* into, std::size_t size) {
  const int got = ::_read(fd_, into, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
  if (got < 0) error_ = errno;
  return got;
}

// A pipe is looked at until it holds more, or has paused for as long as on
// Linux; a console or a serial port, which cannot be looked at so, has
// paused once what one read gave is used.
bool TInput::MoreComes() {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
  if (::GetFileType(handle) != FILE_TYPE_PIPE) return false;
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD held = 0;
    // A pipe whose writer has gone is no longer looked at: its read says so.
    if (::PeekNamedPipe(handle, nullptr, 0, nullptr, &held, nullptr) == 0 || held > 0) return true;
    if (::GetTickCount64() - start >= kPauseMs) return false;
    ::Sleep(1);
  }
}
