// The real program for any receiver on a virtual X server, reading the
// simulator from a cold start, at 96 dpi on a 1366×768 screen and at 144
// (QT_SCALE_FACTOR=1.5): the grown window is whole on the screen, and once
// fixed its screenshot shows the plot's and the bars' satellites in their
// inks inside their places. Screenshots go to the test's output folder.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <iostream>
#include <optional>
#include <string>

#include "ChildProcess.h"
#include "EventPump.h"
#include "FormPlaces.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "ScopedVariable.h"
#include "SkyLayout.h"

namespace {

struct TScaleCase {
  const char* Name;
  double Scale;
  QSize Screen;
};

void PrintTo(const TScaleCase& c, std::ostream* os) { *os << c.Name; }

bool IsBlueish(QColor c) { return c.blue() - c.red() > 60 && c.blue() - c.green() > 40; }

class SkyScreenshot : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(SkyScreenshot, ShowsThePlotAndTheBarsWholeOnTheScreen) {
  const TScaleCase& c = GetParam();
  const TVirtualDisplay display(c.Screen);
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start: run tools/install-deps";
  TChildProcess sim;
  ASSERT_TRUE(sim.Start(SimulatorProgram(), {QStringLiteral("--speed"), QStringLiteral("9600"),
                                             QStringLiteral("--cold-start=2")}));
  const QString device = sim.FirstLine();
  ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
  const std::optional<std::string> scale =
      c.Scale != 1 ? std::optional<std::string>(QString::number(c.Scale).toStdString())
                   : std::nullopt;
  const TScopedVariable scaleFactor("QT_SCALE_FACTOR", scale);
  TProgramOnDisplay program(display);
  ASSERT_TRUE(program.Start(
      device, {}, {},
      {QStringLiteral("--any-receiver"), QStringLiteral("--speed"), QStringLiteral("9600")}))
      << "the window never showed";
  const QPoint place = program.WindowPlace();
  const QRect window(place, QSize(kSkyWindowWidth, kFormHeight) * c.Scale);
  EXPECT_TRUE(QRect(QPoint(0, 0), c.Screen).contains(window))
      << "the window at " << place.x() << "," << place.y();
  ASSERT_TRUE(program.Click(ButtonCentre(QStringLiteral("Button1")) * c.Scale));

  const auto onScreen = [&](const TSkyRect& r) {
    return QRect(place + QPoint(r.Left, r.Top) * c.Scale, QSize(r.Width, r.Height) * c.Scale);
  };
  const QDir output(QStringLiteral(SATWATCHER_E2E_OUTPUT_DIR));
  ASSERT_TRUE(output.mkpath(QStringLiteral(".")));
  const QString file = output.filePath(QStringLiteral("sky-%1.png").arg(QLatin1String(c.Name)));
  QImage shot;
  // Fixed, with satellites used: green in the plot and in the bars.
  const bool shown = PumpUntil(
      [&] {
        shot = display.Screenshot(file);
        return !shot.isNull() && CountPixels(shot, onScreen(kSkyPlotRect), IsGreenish) > 20 &&
               CountPixels(shot, onScreen(kSkyBarsRect), IsGreenish) > 200;
      },
      30000);
  std::cout << "screenshot: " << file.toStdString() << std::endl;
  ASSERT_TRUE(shown) << "no satellite used in the plot and the bars";
  shot.copy(window).save(output.filePath(QStringLiteral("sky-window-%1.png").arg(c.Name)));
  // Nothing of either drawing outside its place: the green beyond them is
  // 已定位's alone.
  const QRect fixState(place + FormPlace(QStringLiteral("Label11")).topLeft() * c.Scale,
                       FormPlace(QStringLiteral("Label11")).size() * c.Scale);
  EXPECT_EQ(CountPixels(shot, window, IsGreenish),
            CountPixels(shot, onScreen(kSkyPlotRect), IsGreenish) +
                CountPixels(shot, onScreen(kSkyBarsRect), IsGreenish) +
                CountPixels(shot, fixState, IsGreenish))
      << "green outside the plot, the bars and 已定位";
  EXPECT_GT(CountPixels(shot, onScreen(kSkyPlotRect), IsBlueish) +
                CountPixels(shot, onScreen(kSkyBarsRect), IsBlueish),
            0)
      << "no satellite tracked but unused";
  ASSERT_TRUE(program.Click(ButtonCentre(QStringLiteral("Button3")) * c.Scale));
  EXPECT_TRUE(program.Process().WaitForEnd()) << "離開 did not end the program";
}

INSTANTIATE_TEST_SUITE_P(Dpi, SkyScreenshot,
                         ::testing::Values(TScaleCase{"96", 1.0, {1366, 768}},
                                           TScaleCase{"144", 1.5, {2049, 1152}}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
