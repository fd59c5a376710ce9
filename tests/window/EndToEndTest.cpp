// The real program on a virtual X server, reading the receiver simulator on a
// pseudo-terminal: press "接收" as a user would and see the readings arrive.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>

namespace {

// Places on the window, from the form.
const QPoint kButton1Centre(110, 260);
const QPoint kButton3Centre(246, 260);
const QRect kLabel11(144, 208, 113, 25);
const QRect kEdit1(128, 40, 121, 21);

constexpr int kBoundMs = 20000;  // for a hung step, not a speed check

QProcessEnvironment Environment(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

// Runs a short command to its end; returns its standard output.
QString RunTool(const QString& program, const QStringList& arguments, const QString& display) {
  QProcess process;
  process.setProcessEnvironment(Environment(display));
  process.start(program, arguments);
  if (!process.waitForFinished(kBoundMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    process.kill();
    process.waitForFinished();
    return {};
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Reads the first line a process prints.
QString FirstLine(QProcess& process) {
  QElapsedTimer clock;
  clock.start();
  while (!process.canReadLine() && clock.elapsed() < kBoundMs) process.waitForReadyRead(100);
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished();
  }
}

int GreenPixels(const QImage& shot, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Green text, also where it is blended into the grey background.
      if (c.green() - c.red() > 30 && c.green() - c.blue() > 30) ++count;
    }
  }
  return count;
}

int DarkPixels(const QImage& shot, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (shot.pixelColor(x, y).lightness() < 100) ++count;
    }
  }
  return count;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted()) << "Xvfb is missing: run tools/install-deps";
    const QString number = FirstLine(xvfb);
    ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display";
    display = QLatin1Char(':') + number;

    sim.start(QStringLiteral(SATWATCHER_SIM_PATH), {});
    ASSERT_TRUE(sim.waitForStarted());
    device = FirstLine(sim);
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();

    QProcessEnvironment env = Environment(display);
    env.insert(QStringLiteral("SATWATCHER_COM4"), device);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(SATWATCHER_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
  }

  void TearDown() override {
    Stop(program);
    Stop(sim);
    Stop(xvfb);
  }

  // The window's screen rectangle's top left corner.
  QPoint WindowPlace() {
    const QString shell =
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, display);
    QPoint place;
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String("X="))) place.setX(line.mid(2).toInt());
      if (line.startsWith(QLatin1String("Y="))) place.setY(line.mid(2).toInt());
    }
    return place;
  }

  QImage Screenshot(const QString& file) {
    RunTool(QStringLiteral("import"),
            {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"),
             file},
            display);
    return QImage(file).convertToFormat(QImage::Format_RGB32);
  }

  void Click(QPoint at) {
    RunTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
        display);
  }

  QProcess xvfb, sim, program;
  QString display, device, window;
};

TEST_F(EndToEnd, ReadingsArriveAfterPressingReceive) {
  const QDir output(QStringLiteral(SATWATCHER_E2E_OUTPUT_DIR));
  ASSERT_TRUE(output.mkpath(QStringLiteral(".")));

  window =
      RunTool(QStringLiteral("timeout"),
              {QString::number(kBoundMs / 1000), QStringLiteral("xdotool"),
               QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
               QStringLiteral("--name"), QStringLiteral("^Satwatcher$")},
              display)
          .section(QLatin1Char('\n'), 0, 0);
  ASSERT_FALSE(window.isEmpty()) << "the window never showed";
  const QPoint place = WindowPlace();

  const QImage before = Screenshot(output.filePath(QStringLiteral("before-receive.png")));
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(GreenPixels(before, kLabel11.translated(place)), 0);

  Click(kButton1Centre);

  // Wait for the fix state to turn green, a tick at a time.
  const QString shotFile = output.filePath(QStringLiteral("receiving.png"));
  QImage shot;
  QElapsedTimer clock;
  clock.start();
  do {
    QThread::msleep(500);
    shot = Screenshot(shotFile);
  } while (GreenPixels(shot, kLabel11.translated(place)) < 10 && clock.elapsed() < kBoundMs);

  std::cout << "screenshot: " << shotFile.toStdString() << std::endl;
  EXPECT_GE(GreenPixels(shot, kLabel11.translated(place)), 10) << "已定位 in green";
  EXPECT_GT(DarkPixels(shot, kEdit1.translated(place)), 10) << "a longitude in Edit1";
  EXPECT_EQ(program.state(), QProcess::Running);

  // "離開" ends the program normally.
  Click(kButton3Centre);
  ASSERT_TRUE(program.waitForFinished(kBoundMs));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
