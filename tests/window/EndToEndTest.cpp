// The real program on a virtual X server, reading the receiver simulator on a
// pseudo-terminal: press "接收" as a user would and see the readings arrive.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <iostream>

#include "ChildProcess.h"
#include "EventPump.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"

namespace {

bool IsDark(QColor c) { return c.lightness() < 100; }

class EndToEnd : public ProgramOnDisplay {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramOnDisplay::SetUp());
    ASSERT_TRUE(sim.Start(SimulatorProgram()));
    device = sim.FirstLine();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
    ASSERT_NO_FATAL_FAILURE(Start(device));
  }

  TChildProcess sim;
  QString device;
};

TEST_F(EndToEnd, ReadingsArriveAfterPressingReceive) {
  const QDir output(QStringLiteral(SATWATCHER_E2E_OUTPUT_DIR));
  ASSERT_TRUE(output.mkpath(QStringLiteral(".")));

  EXPECT_EQ(ControlPixels(QStringLiteral("Label11"),
                          output.filePath(QStringLiteral("before-receive.png")), IsGreenish),
            0);

  ASSERT_NO_FATAL_FAILURE(Press(QStringLiteral("Button1")));

  // The fix state turns green within a few ticks.
  const QString shot = output.filePath(QStringLiteral("receiving.png"));
  EXPECT_TRUE(PumpUntil([&] {
    return ControlPixels(QStringLiteral("Label11"), shot, IsGreenish) >= 10;
  })) << "已定位 in green";
  std::cout << "screenshot: " << shot.toStdString() << std::endl;
  EXPECT_GT(ControlPixels(QStringLiteral("Edit1"), shot, IsDark), 10) << "a longitude in Edit1";

  ASSERT_NO_FATAL_FAILURE(Leave());
}

}  // namespace
