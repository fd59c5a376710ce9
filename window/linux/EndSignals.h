#pragma once

// Ending from outside: logging out of the desktop (SIGTERM), a terminal that
// closes (SIGHUP) or Ctrl+C (SIGINT) ends the program as "離開" does. The
// windows close, the window's serial control closes the port (the line is
// no longer held), and the event loop ends normally.

#include <QObject>
#include <csignal>

class QSocketNotifier;

// While it lives, those signals reach the event loop through a pipe (a
// signal handler may do little more than write to one) and close every
// window there, report boxes included, since each runs an event loop of its
// own. A signal the program was started ignoring (nohup) stays ignored. The
// old handlers come back when it goes.
class TEndOnSignals : public QObject {
 public:
  TEndOnSignals();
  ~TEndOnSignals() override;
  TEndOnSignals(const TEndOnSignals&) = delete;
  TEndOnSignals& operator=(const TEndOnSignals&) = delete;

  // Whether a signal asked the program to end, also before its window
  // showed.
  bool Requested() const { return requested_; }

 private:
  void End();

  static constexpr int kSignalCount = 3;
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction old_[kSignalCount] = {};
  bool installed_[kSignalCount] = {};
  bool requested_ = false;
};
