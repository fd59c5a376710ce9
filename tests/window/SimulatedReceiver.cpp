/*
 * Starts the simulator first, since the window can only be built once the simulator's first line
 * has named the device to read.
 */
#include "SimulatedReceiver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "Programs.h"
#include "StartUp.h"

bool TWindowOnSimulator::Start(const QStringList& simulatorArguments, TReadingOptions options) {
  if (!simulator.Start(SimulatorProgram(), simulatorArguments)) {
    ADD_FAILURE() << "satwatcher-sim did not start";
    return false;
  }
  device = simulator.FirstLine();
  QElapsedTimer named;
  named.start();
  // An empty line fails here too, before a window is made.
  if (!device.startsWith(QLatin1String("/dev/"))) {
    ADD_FAILURE() << "satwatcher-sim named no device: " << device.toStdString();
    return false;
  }
  options.Port = device.toStdString();
  form = std::make_unique<TForm2Window>(nullptr, std::move(options));
  // Taken before the window is shown, so the wait for exposure doesn't count.
  OpenedAfterMs = named.elapsed();
  ShowMainWindow(*form, TStartState::Normal);
  if (!QTest::qWaitForWindowExposed(form.get())) {
    ADD_FAILURE() << "the window was never shown";
    return false;
  }
  return true;
}

// Needs a Start that got as far as making form, null until then.
void TWindowOnSimulator::PressReceive() const { QTest::mouseClick(form->Button1, Qt::LeftButton); }

QString AnyReceiverTitle(int speed) {
  return QStringLiteral("Satwatcher — 任何接收器 ") +
         (speed != 0 ? QString::number(speed) : QStringLiteral("偵測速度中…"));
}
