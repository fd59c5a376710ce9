#include "EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

bool PumpUntil(const std::function<bool()>& done, int boundMs) {
  const QDeadlineTimer deadline(boundMs);
  // Wakes the wait below every millisecond, for what no event announces: a
  // line another process reads, a child that ends, a deadline.
  QTimer look;
  look.start(1);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
