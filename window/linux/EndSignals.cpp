#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <iterator>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's writing end, for the handler.
volatile int gEndPipe = -1;

void OnEndSignal(int) {
  const int saved = errno;
  const char signalled = 1;
  const ssize_t ignored = ::write(gEndPipe, &signalled, 1);
  (void)ignored;  // a full pipe already holds the request
  errno = saved;
}

}  // namespace

TEndOnSignals::TEndOnSignals() {
  static_assert(std::size(kEndSignals) == kSignalCount);
  // Without a pipe the signals keep ending the program at once.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gEndPipe = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { End(); });

  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the event loop's own calls go on undisturbed
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kEndSignals[i], nullptr, &old_[i]) != 0 || old_[i].sa_handler == SIG_IGN) {
      continue;
    }
    installed_[i] = ::sigaction(kEndSignals[i], &action, nullptr) == 0;
  }
}

TEndOnSignals::~TEndOnSignals() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (installed_[i]) ::sigaction(kEndSignals[i], &old_[i], nullptr);
  }
  gEndPipe = -1;
  delete notifier_;
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

void TEndOnSignals::End() {
  char signalled[64];
  while (::read(pipe_[0], signalled, sizeof signalled) > 0) {
  }
  requested_ = true;
  // As the user would: every window closed, report boxes too, so that no
  // box's own event loop keeps the program going.
  QApplication::closeAllWindows();
}
