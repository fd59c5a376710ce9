// The real program ended from outside, as logging out of the desktop, a closing
// terminal or Ctrl+C ends it: with a signal. It ends as "離開" ends it, also
// with a report box open: exit status 0, its port closed, and the line no
// longer held for it alone.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <string>

#include "EventPump.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "Pty.h"
#include "ReceiverSentences.h"
#include "SerialFailure.h"

namespace {

struct TEndCase {
  const char* name;
  int signal;
  bool boxOpen;  // a report box is open when the signal comes

  friend void PrintTo(const TEndCase& c, std::ostream* os) { *os << c.name; }
};

class EndSignal : public ProgramOnDisplay, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(EndSignal, EndsTheProgramAsLeavingDoes) {
  const TEndCase& c = GetParam();
  TPty pty;
  ASSERT_NO_FATAL_FAILURE(Start(QString::fromStdString(pty.Path())));
  ASSERT_NE(FailureToOpen(pty.Path()), "") << "another program could open the line";
  ASSERT_TRUE(pty.Exclusive()) << "the program did not hold its line";

  if (c.boxOpen) {
    // A date that does not exist, read at the next tick.
    ASSERT_NO_FATAL_FAILURE(Press(QStringLiteral("Button1")));
    ASSERT_TRUE(pty.Write(std::string(kFixedGga) +
                          "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return !program.Boxes().isEmpty(); })) << "no report showed";
  }

  TChildProcess& process = program.Process();
  process.Signal(c.signal);
  ASSERT_TRUE(process.WaitForEnd()) << "still running; boxes on the screen: "
                                    << program.Boxes().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_FALSE(pty.Exclusive()) << "the line is still held";
  // Last: a second opener's own close would clear the line's exclusive flag.
  EXPECT_EQ(FailureToOpen(pty.Path()), "") << "another program cannot open the line";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(TEndCase{"Term", SIGTERM, false},
                                           TEndCase{"Hup", SIGHUP, false},
                                           TEndCase{"Int", SIGINT, false},
                                           TEndCase{"TermUnderABox", SIGTERM, true},
                                           TEndCase{"HupUnderABox", SIGHUP, true},
                                           TEndCase{"IntUnderABox", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The port cannot be opened, and the report of it shows before the window
// does: the program ends there, rather than go on to show its window.
TEST_F(ProgramOnDisplay, EndSignalUnderTheSetUpReportEndsBeforeTheWindowShows) {
  QTemporaryDir dir;
  QProcessEnvironment env = display.Environment();
  env.insert(QStringLiteral("SATWATCHER_COM4"), dir.filePath(QStringLiteral("no-receiver")));
  TChildProcess process;
  process.setProcessEnvironment(env);
  ASSERT_TRUE(process.Start(SatwatcherProgram()));
  ASSERT_TRUE(PumpUntil([&] { return !program.Boxes().isEmpty(); })) << "no report showed";

  process.Signal(SIGTERM);
  ASSERT_TRUE(process.WaitForEnd()) << "it went on";
  EXPECT_TRUE(process.ExitedWith(0));
}

}  // namespace
