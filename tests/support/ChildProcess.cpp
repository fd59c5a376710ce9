/*
 * Starts and ends other programs with QProcess's blocking waits, so no event loop has to run. A
 * caller starts a program, then waits or reads, and those waits are what bring the state that
 * ExitedWith checks up to date. RunToEnd does the whole sequence for one program.
 */
#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <csignal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

QProcessEnvironment ChildEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

TChildProcess::TChildProcess() {
  setProcessEnvironment(ChildEnvironment());
#ifdef Q_OS_LINUX
  // A test that crashes leaves no simulator or X server behind.
  setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

TChildProcess::~TChildProcess() { Stop(); }

bool TChildProcess::Start(const QString& program, const QStringList& arguments) {
  start(program, arguments);
  return waitForStarted();
}

QString TChildProcess::FirstLine(int boundMs) {
  const QDeadlineTimer deadline(boundMs);
  // Waits in short slices: a partial line keeps the loop going, and a program that ends early
  // stops it before the bound.
  while (!canReadLine() && state() == QProcess::Running && !deadline.hasExpired()) {
    waitForReadyRead(100);
  }
  return QString::fromLocal8Bit(readLine()).trimmed();
}

bool TChildProcess::WaitForEnd(int boundMs) {
  // waitForFinished returns false for a process that has already ended, so the state is checked
  // first.
  return state() == QProcess::NotRunning || waitForFinished(boundMs);
}

bool TChildProcess::ExitedWith(int code) const {
  return state() == QProcess::NotRunning && exitStatus() == QProcess::NormalExit &&
         exitCode() == code;
}

void TChildProcess::Signal(int signal) const {
  // Once the process has ended its id is 0, and kill would then signal the caller's own process
  // group.
  if (state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(processId()), signal);
}

void TChildProcess::Stop() {
  if (state() == QProcess::NotRunning) return;
  terminate();
  if (!waitForFinished(5000)) {
    kill();
    waitForFinished();
  }
}

TRun RunToEnd(const QString& program, const QStringList& arguments, const QByteArray& input,
              const QString& outputFile) {
  TChildProcess child;
  if (!outputFile.isEmpty()) child.setStandardOutputFile(outputFile, QIODevice::Append);
  TRun run;
  if (!child.Start(program, arguments)) return run;
  child.write(input);
  // Gives the program end of file once the input is written; one that reads to the end would
  // otherwise wait forever.
  child.closeWriteChannel();
  if (!child.WaitForEnd()) return run;
  run.Exited = child.exitStatus() == QProcess::NormalExit;
  run.Code = child.exitCode();
  run.Out = child.readAllStandardOutput();
  run.Err = child.readAllStandardError();
  return run;
}
