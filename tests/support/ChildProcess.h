#pragma once

// The one way tests and benchmarks start other programs: QProcess, with what
// they all need around it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "EventPump.h"

// This process's environment without what would keep a Qt program started
// from here off an X server (QT_QPA_PLATFORM, WAYLAND_DISPLAY): the test's
// own Qt runs offscreen, a program it starts goes where DISPLAY says.
QProcessEnvironment ChildEnvironment();

// A program started by a test or a benchmark. It ends at the latest when this
// object does (SIGTERM, then SIGKILL), and with this process, should that
// die first.
class TChildProcess : public QProcess {
 public:
  TChildProcess();
  ~TChildProcess() override;
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts `program` with `arguments` in ChildEnvironment() unless another
  // environment was set; false when it could not start.
  bool Start(const QString& program, const QStringList& arguments = {});

  // The first line of its standard output, without the line end; empty when
  // none came within `boundMs`.
  QString FirstLine(int boundMs = kPumpBoundMs);

  // Waits (bounded) for it to end; whether it did.
  bool WaitForEnd(int boundMs = kPumpBoundMs);

  // Whether it ended by itself with `code`, not by a signal.
  bool ExitedWith(int code) const;

  // Sends it `signal`.
  void Signal(int signal) const;

  // Ends it: SIGTERM, and SIGKILL when it has not ended within five seconds.
  void Stop();
};

// What a program run to its end did.
struct TRun {
  bool Exited = false;  // ended by itself, not by a signal or the bound
  int Code = -1;
  QByteArray Out;
  QByteArray Err;
};

// Runs a short program to its end with `input` on its standard input, its
// output and errors captured; `outputFile` takes its standard output instead
// when given.
TRun RunToEnd(const QString& program, const QStringList& arguments, const QByteArray& input = {},
              const QString& outputFile = {});
