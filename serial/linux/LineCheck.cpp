#include "LineCheck.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

TLineCheck CheckLine(int fd) {
  using TState = TLineCheck::TState;
  if (fd < 0) return {TState::Failed, EBADF};
  pollfd line{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&line, 1, 0);
  } while (ready < 0 && errno == EINTR);
  int waiting = 0;
  // A line that failed without a hang-up answers the simplest question with
  // EIO.
  const bool eio = ::ioctl(fd, FIONREAD, &waiting) != 0 && errno == EIO;
  if (eio) waiting = 0;
  // A poll that fails itself says nothing about the line.
  if (ready > 0) {
    if ((line.revents & POLLNVAL) != 0) return {TState::Failed, EBADF};
    if ((line.revents & POLLHUP) != 0) return {TState::HungUp, 0, waiting};
    if ((line.revents & POLLERR) != 0) return {TState::Failed, 0, waiting};
  }
  if (eio) return {TState::Failed, EIO};
  return {TState::Up, 0, waiting};
}
