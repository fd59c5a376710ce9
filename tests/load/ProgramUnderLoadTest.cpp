// The real program on a virtual X server under a flood and under a receiver
// that is unplugged and plugged back while it polls. What is seen from
// outside: its resident memory, the windows it has on the screen, the colour
// of the fix state, and that "離開" still ends it normally.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>
#include <string>

#include "Line.h"

namespace {

// Places on the window, from the form.
const QPoint kButton1Centre(110, 260);
const QPoint kButton3Centre(246, 260);
const QRect kLabel11(144, 208, 113, 25);

constexpr int kBoundMs = 30000;  // for a hung step, not a speed check
constexpr int kTickMs = 1000;

QProcessEnvironment Environment(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

// Runs a short command to its end. Its standard output, or nothing when it
// failed; an exit code of 1 counts as success when `oneIsEmpty` (xdotool
// search says "nothing found" so).
std::optional<QString> RunTool(const QString& program, const QStringList& arguments,
                               const QString& display, bool oneIsEmpty = false) {
  QProcess process;
  process.setProcessEnvironment(Environment(display));
  process.start(program, arguments);
  if (!process.waitForFinished(kBoundMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  if (process.exitCode() == 1 && oneIsEmpty) return QString();
  if (process.exitCode() != 0) return std::nullopt;
  return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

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

// Lets time pass with the event loop running: ticks of the program happen.
void Pass(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

// Resident memory of a process, in KiB (VmRSS).
long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

// Points `link` at `target` in one step, as a device manager's stable name
// for a receiver does when it is plugged in.
bool PointLink(const QString& link, const QString& target) {
  const QString temporary = link + QStringLiteral(".new");
  QFile::remove(temporary);
  return QFile::link(target, temporary) && ::rename(QFile::encodeName(temporary).constData(),
                                                    QFile::encodeName(link).constData()) == 0;
}

// The real program on a virtual X server of its own.
class ProgramOnDisplay : public ::testing::Test {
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
  }

  void TearDown() override {
    Stop(program);
    Stop(xvfb);
  }

  // Starts the program reading `device` as port 4 and waits for its window.
  void Start(const QString& device) {
    QProcessEnvironment env = Environment(display);
    env.insert(QStringLiteral("SATWATCHER_COM4"), device);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(SATWATCHER_PATH), {});
    ASSERT_TRUE(program.waitForStarted());

    const std::optional<QString> found = RunTool(
        QStringLiteral("timeout"),
        {QString::number(kBoundMs / 1000), QStringLiteral("xdotool"), QStringLiteral("search"),
         QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Satwatcher$")},
        display);
    ASSERT_TRUE(found && !found->isEmpty()) << "the window never showed";
    window = found->section(QLatin1Char('\n'), 0, 0);
  }

  void Click(QPoint at) {
    ASSERT_TRUE(RunTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
        display));
  }

  // The error display's boxes on the screen: visible windows with the
  // application's title, "satwatcher" (the window's own caption differs in
  // case; xdotool compares without case, so the window is left out by id).
  QStringList Boxes() {
    const std::optional<QString> found =
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--name"), QStringLiteral("^satwatcher$")},
                display, true);
    EXPECT_TRUE(found) << "xdotool search failed";
    QStringList boxes = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    boxes.removeAll(window);
    return boxes;
  }

  // Watches the boxes for `ms`; returns the most that were open at once.
  qsizetype WatchBoxes(int ms, QStringList* seen = nullptr) {
    qsizetype most = 0;
    QElapsedTimer clock;
    clock.start();
    do {
      const QStringList now = Boxes();
      most = std::max(most, now.size());
      if (seen != nullptr) {
        for (const QString& box : now) {
          if (!seen->contains(box)) seen->append(box);
        }
      }
      Pass(100);
    } while (clock.elapsed() < ms);
    return most;
  }

  // Presses Return in a box, as a user dismissing it would.
  void Dismiss(const QString& box) {
    ASSERT_TRUE(
        RunTool(QStringLiteral("timeout"),
                {QStringLiteral("10"), QStringLiteral("xdotool"), QStringLiteral("windowfocus"),
                 QStringLiteral("--sync"), box, QStringLiteral("key"), QStringLiteral("Return")},
                display));
  }

  // Pixels of the fix state's area in the given colour family.
  int FixStatePixels(bool green) {
    const QString geometry =
        RunTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, display)
            .value_or(QString());
    QPoint place;
    for (const QString& line : geometry.split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String("X="))) place.setX(line.mid(2).toInt());
      if (line.startsWith(QLatin1String("Y="))) place.setY(line.mid(2).toInt());
    }
    const QString file = shots.filePath(QStringLiteral("screen.png"));
    if (!RunTool(QStringLiteral("import"),
                 {QStringLiteral("-display"), display, QStringLiteral("-window"),
                  QStringLiteral("root"), file},
                 display)) {
      return 0;
    }
    const QImage shot = QImage(file).convertToFormat(QImage::Format_RGB32);
    const QRect area = kLabel11.translated(place);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The text's colour, also where it is blended into the grey background.
        const int lead = green ? c.green() : c.red();
        if (lead - (green ? c.red() : c.green()) > 30 && lead - c.blue() > 30) ++count;
      }
    }
    return count;
  }

  // Waits for the fix state to show in that colour, a few ticks at most.
  bool WaitForFixState(bool green, int ms = kBoundMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      if (FixStatePixels(green) >= 10) return true;
      Pass(300);
    }
    return false;
  }

  // "離開" ends the program with code 0.
  void Leave() {
    ASSERT_EQ(program.state(), QProcess::Running) << "the program died";
    Click(kButton3Centre);
    ASSERT_TRUE(program.waitForFinished(kBoundMs)) << "離開 did not end the program";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }

  QProcess xvfb, program;
  QString display, window;
  QTemporaryDir shots;
};

// A flood while polling: the resident memory does not follow the flood, and
// the window still answers. The in-process tests measure the heap to the byte;
// here a burst far larger than the margin would show if it were kept.
class ProgramBurst : public ProgramOnDisplay, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ProgramBurst, ResidentMemoryStaysFlatAndLeaveStillWorks) {
  TLine line;
  ASSERT_NO_FATAL_FAILURE(Start(QString::fromStdString(line.Path)));
  Click(kButton1Centre);

  std::string burst;
  for (int i = 0; burst.size() < GetParam(); ++i) {
    burst += "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,," + std::to_string(i) +
             "*51\r\n";
  }
  burst.resize(GetParam());
  const auto flood = [&] {
    ASSERT_TRUE(line.Write(burst));
    ASSERT_TRUE(PumpUntil([&] { return line.Queued() == 0; }, kBoundMs));
    Pass(2 * kTickMs + 200);  // two ticks: the burst's read and an empty one
  };

  // The first flood brings Qt's buffers to their working size.
  ASSERT_NO_FATAL_FAILURE(flood());
  const long before = ResidentKiB(program.processId());
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(flood());
  const long after = ResidentKiB(program.processId());

  RecordProperty("resident_kib_before", static_cast<int>(before));
  RecordProperty("resident_kib_after", static_cast<int>(after));
  ASSERT_GT(before, 0);
  EXPECT_LT(after, before + 4 * 1024)
      << "resident memory went from " << before << " KiB to " << after << " KiB";
  ASSERT_NO_FATAL_FAILURE(Leave());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramBurst,
                         ::testing::Values(std::size_t{64} * 1024, std::size_t{16} * 1024 * 1024),
                         [](const auto& info) {
                           return std::to_string(info.param / 1024) + "KiB";
                         });

// A receiver whose fix is lost, sent when it comes back, so that readings
// after the outage differ from those before it.
constexpr char kNoFixLog[] =
    "$GPGGA,064013.00,2503.5025,N,12134.8000,E,0,00,99.9,,M,,M,,*4B\n"
    "$GPRMC,064013.00,V,,,,,,,151226,,,N*7C\n";

// The receiver's device goes away while the program polls (its simulator is
// killed and the device node vanishes) and comes back under the same name.
TEST_F(ProgramOnDisplay, ReceiverUnpluggedAndPluggedBackWhilePolling) {
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("gps"));
  QProcess receiver;
  receiver.start(QStringLiteral(SATWATCHER_SIM_PATH), {});
  ASSERT_TRUE(receiver.waitForStarted());
  ASSERT_TRUE(PointLink(link, FirstLine(receiver)));

  ASSERT_NO_FATAL_FAILURE(Start(link));
  Click(kButton1Centre);
  ASSERT_TRUE(WaitForFixState(true)) << "已定位 in green before the outage";

  // Unplugged. The name goes first, so that the program never reopens the
  // vanished line's number, which the system may hand to a new line at once.
  QFile::remove(link);
  receiver.kill();
  receiver.waitForFinished();

  // Ticks go on and fail; at most one report is open at a time.
  QStringList seen;
  EXPECT_EQ(WatchBoxes(5 * kTickMs, &seen), 1) << "one report, not one per tick";
  ASSERT_EQ(seen.size(), 1) << "the open report stays the only one";

  // Dismissed while the receiver is still away: a later tick reports again,
  // still one box at a time.
  ASSERT_NO_FATAL_FAILURE(Dismiss(seen.front()));
  QElapsedTimer clock;
  clock.start();
  qsizetype most = 0;
  while (seen.size() < 2 && clock.elapsed() < kBoundMs) most = std::max(most, WatchBoxes(0, &seen));
  EXPECT_EQ(seen.size(), 2) << "the failure is reported again after the dismissal";
  EXPECT_LE(most, 1);

  // Plugged back under the same name, while the report is open.
  QFile log(dir.filePath(QStringLiteral("no-fix.nmea")));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write(kNoFixLog);
  log.close();
  receiver.start(QStringLiteral(SATWATCHER_SIM_PATH), {QStringLiteral("--replay"), log.fileName()});
  ASSERT_TRUE(receiver.waitForStarted());
  ASSERT_TRUE(PointLink(link, FirstLine(receiver)));
  EXPECT_LE(WatchBoxes(2 * kTickMs), 1);
  for (const QString& box : Boxes()) ASSERT_NO_FATAL_FAILURE(Dismiss(box));

  // Readings resume without a restart, and no further report comes.
  EXPECT_TRUE(WaitForFixState(false)) << "尚未定位 in red from the receiver that came back";
  EXPECT_EQ(WatchBoxes(3 * kTickMs), 0);

  ASSERT_NO_FATAL_FAILURE(Leave());
  Stop(receiver);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
