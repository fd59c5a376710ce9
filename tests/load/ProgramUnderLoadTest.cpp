// The real program on a virtual X server under a flood and under a receiver
// that is unplugged and plugged back while it polls. What is seen from
// outside: its resident memory, the windows it has on the screen, the colour
// of the fix state, and that "離開" still ends it normally.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "ChildProcess.h"
#include "Environment.h"
#include "EventPump.h"
#include "ProcFigures.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "Pty.h"

namespace {

constexpr int kTickMs = 1000;

// Lets time pass with the event loop running, while the program ticks.
void Pass(int ms) {
  QElapsedTimer clock;
  clock.start();
  PumpUntil([&] { return clock.elapsed() >= ms; });
}

class ProgramUnderLoad : public ProgramOnDisplay {
 protected:
  // Watches the boxes for `ms`; returns the most that were open at once.
  qsizetype WatchBoxes(int ms, QStringList* seen = nullptr) {
    qsizetype most = 0;
    QElapsedTimer clock;
    clock.start();
    do {
      const QStringList now = program.Boxes();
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

  // Waits for the fix state to show in green or red, a few ticks at most.
  bool WaitForFixState(bool green) {
    const QString file = shots.filePath(QStringLiteral("screen.png"));
    return PumpUntil([&] {
      return ControlPixels(QStringLiteral("Label11"), file, green ? IsGreenish : IsReddish) >= 10;
    });
  }

  void Dismiss(const QString& box) { ASSERT_TRUE(program.Dismiss(box)); }

  QTemporaryDir shots;
};

// A flood while polling: the resident memory does not follow the flood, and
// the window still answers. The in-process tests measure the heap to the byte;
// here a burst far larger than the margin would show if it were kept.
class ProgramBurst : public ProgramUnderLoad, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ProgramBurst, ResidentMemoryStaysFlatAndLeaveStillWorks) {
  TPty line;
  ASSERT_NO_FATAL_FAILURE(Start(QString::fromStdString(line.Path())));
  ASSERT_NO_FATAL_FAILURE(Press(QStringLiteral("Button1")));

  std::string burst;
  for (int i = 0; burst.size() < GetParam(); ++i) {
    burst += "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,," + std::to_string(i) +
             "*51\r\n";
  }
  burst.resize(GetParam());
  // The program takes what the line holds once a tick, and what comes while
  // the line is full is lost there, as on a line without flow control: the
  // flood keeps the line full over the ticks it spans.
  const auto flood = [&] {
    ASSERT_GT(line.Offer(burst), 0u);
    Pass(2 * kTickMs + 200);  // two ticks: the read of what the line holds, and an empty one
    ASSERT_TRUE(PumpUntil([&] { return line.Queued() == 0; }));
  };

  // The first flood brings the program's buffers to their working size.
  ASSERT_NO_FATAL_FAILURE(flood());
  const auto pid = static_cast<pid_t>(program.Process().processId());
  const long before = ResidentOf(pid).TotalKiB;
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(flood());
  const long after = ResidentOf(pid).TotalKiB;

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
TEST_F(ProgramUnderLoad, ReceiverUnpluggedAndPluggedBackWhilePolling) {
  QTemporaryDir dir;
  const QString link = dir.filePath(QStringLiteral("gps"));
  TChildProcess receiver;
  ASSERT_TRUE(receiver.Start(SimulatorProgram()));
  ASSERT_TRUE(PointLink(link.toStdString(), receiver.FirstLine().toStdString()));

  ASSERT_NO_FATAL_FAILURE(Start(link));
  ASSERT_NO_FATAL_FAILURE(Press(QStringLiteral("Button1")));
  ASSERT_TRUE(WaitForFixState(true)) << "已定位 in green before the outage";

  // Unplugged. The name goes first, so that the program never reopens the
  // vanished line's number, which the system may hand to a new line at once.
  QFile::remove(link);
  receiver.kill();
  ASSERT_TRUE(receiver.WaitForEnd());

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
  while (seen.size() < 2 && clock.elapsed() < kPumpBoundMs) {
    most = std::max(most, WatchBoxes(0, &seen));
  }
  EXPECT_EQ(seen.size(), 2) << "the failure is reported again after the dismissal";
  EXPECT_LE(most, 1);

  // Plugged back under the same name, while the report is open.
  QFile log(dir.filePath(QStringLiteral("no-fix.nmea")));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write(kNoFixLog);
  log.close();
  TChildProcess back;
  ASSERT_TRUE(back.Start(SimulatorProgram(), {QStringLiteral("--replay"), log.fileName()}));
  ASSERT_TRUE(PointLink(link.toStdString(), back.FirstLine().toStdString()));
  EXPECT_LE(WatchBoxes(2 * kTickMs), 1);
  for (const QString& box : program.Boxes()) ASSERT_NO_FATAL_FAILURE(Dismiss(box));

  // Readings resume without a restart, and no further report comes.
  EXPECT_TRUE(WaitForFixState(false)) << "尚未定位 in red from the receiver that came back";
  EXPECT_EQ(WatchBoxes(3 * kTickMs), 0);

  ASSERT_NO_FATAL_FAILURE(Leave());
}

}  // namespace
