// The real program's command line: --help with or without a display, an
// option it refuses before it opens anything, and Qt's own options beside
// the program's.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstring>

#include "ChildProcess.h"
#include "EventPump.h"
#include "FormPlaces.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "Pty.h"

namespace {

// Runs the program with `arguments` to its end in `env`.
TRun RunProgram(const QStringList& arguments, const QProcessEnvironment& env) {
  TChildProcess program;
  program.setProcessEnvironment(env);
  TRun run;
  if (!program.Start(SatwatcherProgram(), arguments) || !program.WaitForEnd()) return run;
  run.Exited = program.exitStatus() == QProcess::NormalExit;
  run.Code = program.exitCode();
  run.Out = program.readAllStandardOutput();
  run.Err = program.readAllStandardError();
  return run;
}

// An environment with no display of any kind (ChildEnvironment names no
// platform and no Wayland display), and a runtime folder of its own, which
// Qt would otherwise say on standard error it lacks.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  }

  QTemporaryDir runtime;
  QProcessEnvironment env = ChildEnvironment();
};

TEST_F(CommandLine, HelpPrintsTheUsageWithoutADisplay) {
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("--help")},
        QStringList{QStringLiteral("--any-receiver"), QStringLiteral("--help")}}) {
    const TRun run = RunProgram(arguments, env);
    ASSERT_TRUE(run.Exited) << arguments.join(' ').toStdString();
    EXPECT_EQ(run.Code, 0);
    EXPECT_TRUE(
        run.Out.startsWith("Usage: satwatcher [--any-receiver] [--speed auto|N] [--port NAME]\n"))
        << run.Out.toStdString();
    for (const char* option : {"--any-receiver", "--speed", "--port", "--help"}) {
      EXPECT_TRUE(run.Out.contains(QByteArray("\n  ") + option)) << option << " is not explained";
    }
    EXPECT_EQ(run.Err, "");
  }
}

// Whether anyone opens a device, seen by the kernel's file events.
class TOpenWatch {
 public:
  explicit TOpenWatch(const std::string& path)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(::inotify_add_watch(fd_, path.c_str(), IN_OPEN)) {}
  ~TOpenWatch() { ::close(fd_); }
  TOpenWatch(const TOpenWatch&) = delete;
  TOpenWatch& operator=(const TOpenWatch&) = delete;

  bool Watching() const { return watch_ >= 0; }
  bool Opened() const {
    alignas(inotify_event) char events[4096];
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
  int watch_;
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

struct TRefusal {
  QStringList Arguments;
  const char* Named;  // what the line on standard error names
};

void PrintTo(const TRefusal& r, std::ostream* os) { *os << r.Arguments.join(' ').toStdString(); }

class RefusedOption : public CommandLine, public ::testing::WithParamInterface<TRefusal> {};

// Refused before Qt is asked for anything, with no display at all, and
// before the port is opened: the line named by the port's variable is never
// opened, and its settings stay as they were. Qt's own options and their
// values are passed over.
TEST_P(RefusedOption, EndsWithOneLineNamingItAndOpensNothing) {
  const TRefusal& r = GetParam();
  TPty line;
  const termios before = line.Settings();
  const TOpenWatch opens(line.Path());
  ASSERT_TRUE(opens.Watching());
  ASSERT_FALSE(opens.Opened());
  env.insert(QStringLiteral("SATWATCHER_COM4"), QString::fromStdString(line.Path()));

  const TRun run = RunProgram(r.Arguments, env);

  ASSERT_TRUE(run.Exited) << "it did not end by itself: " << run.Err.toStdString();
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(run.Err.startsWith("satwatcher: ")) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(r.Named)) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.endsWith(" (see satwatcher --help)\n")) << run.Err.toStdString();
  EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
  EXPECT_FALSE(opens.Opened()) << "the line was opened";
  EXPECT_TRUE(SameSettings(line.Settings(), before)) << "the line's settings changed";
}

QStringList Words(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); }

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedOption,
    ::testing::Values(
        TRefusal{Words("--speed 1234"), "--speed 1234"},
        TRefusal{Words("--any-receiver --bogus"), "--bogus"},
        TRefusal{Words("--any-receiver --port"), "--port"},
        TRefusal{Words("--speed auto"), "--speed auto"},
        TRefusal{Words("-platform offscreen --speed=96OO"), "--speed 96OO"},
        TRefusal{Words("-style fusion -display :1 --any-receiver -x"), "-x"},
        TRefusal{Words("--port --any-receiver"), "--port needs"},
        TRefusal{Words("--speed 4800 -iconic --speed 9600"), "--speed is given twice"},
        TRefusal{Words("--port /dev/ttyUSB0 --port /dev/ttyUSB1"), "--port is given twice"},
        // The sources in the port's place.
        TRefusal{Words("--gpsd --tcp 127.0.0.1:5017"), "--gpsd and --tcp both name a source"},
        TRefusal{Words("--replay a.nmea --udp 10110 --record r.nmea"), "--udp both name a source"},
        TRefusal{Words("--tcp 127.0.0.1:5017 --speed 9600"), "--speed has no meaning for --tcp"},
        TRefusal{Words("--udp 70000"), "--udp 70000 names no port"},
        TRefusal{Words("--gpsd [::1]2947"), "--gpsd [::1]2947 is no address"}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// A command line the program takes, with no display to show the window on:
// one line that says so, and exit status 1, where Qt would abort. With a
// display named that cannot be reached, Qt's reason is told on that line.
TEST_F(CommandLine, NoDisplayEndsWithOneLine) {
  struct TCase {
    const char* Display;  // DISPLAY, or none
    QStringList Arguments;
    const char* Told;
  };
  const TCase cases[] = {
      {nullptr, {}, "satwatcher: no display to show the window on"},
      {nullptr, Words("--any-receiver --speed 9600 -style fusion"),
       "satwatcher: no display to show the window on"},
      // No X server answers at this number.
      {":7391", Words("--any-receiver"), "satwatcher: the window cannot be shown: "},
      {nullptr, Words("-display :7391"), "satwatcher: the window cannot be shown: "},
  };
  for (const TCase& c : cases) {
    QProcessEnvironment caseEnv = env;
    if (c.Display != nullptr) caseEnv.insert(QStringLiteral("DISPLAY"), QLatin1String(c.Display));
    const TRun run = RunProgram(c.Arguments, caseEnv);
    const std::string name = c.Arguments.join(' ').toStdString();
    ASSERT_TRUE(run.Exited) << name << ": " << run.Err.toStdString();
    EXPECT_EQ(run.Code, 1) << name;
    EXPECT_TRUE(run.Err.startsWith(c.Told)) << name << ": " << run.Err.toStdString();
    EXPECT_EQ(run.Err.count('\n'), 1) << name << ": " << run.Err.toStdString();
    EXPECT_EQ(run.Out, "") << name;
  }
}

// Qt's own -style beside --any-receiver: the style is Qt's, the reading the
// program's. Each style draws the buttons its own way; the reading finds the
// simulated receiver's speed and shows its fix.
class QtOption : public ProgramOnDisplay {};

TEST_F(QtOption, StyleBesideAnyReceiverIsTaken) {
  QImage buttons[2];
  const char* styles[] = {"fusion", "windows"};
  for (int i = 0; i < 2; ++i) {
    TChildProcess sim;
    ASSERT_TRUE(sim.Start(SimulatorProgram(), {QStringLiteral("--speed"), QStringLiteral("9600")}));
    const QString device = sim.FirstLine();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
    TProgramOnDisplay shown(display);
    ASSERT_TRUE(shown.Start(
        device, {}, {},
        {QStringLiteral("-style"), QLatin1String(styles[i]), QStringLiteral("--any-receiver")}))
        << styles[i] << ": the window never showed";
    ASSERT_TRUE(shown.Click(ButtonCentre(QStringLiteral("Button1"))));
    EXPECT_TRUE(PumpUntil([&] { return shown.Title() == "Satwatcher — 任何接收器 9600"; }))
        << styles[i] << ": " << shown.Title().toStdString();
    QTemporaryDir shots;
    const QString file = shots.filePath(QStringLiteral("screen.png"));
    const QRect fix = FormPlace(QStringLiteral("Label11")).translated(shown.WindowPlace());
    EXPECT_TRUE(PumpUntil([&] {
      return CountPixels(display.Screenshot(file), fix, IsGreenish) >= 10;
    })) << styles[i]
        << ": the fix state never turned green";
    buttons[i] =
        QImage(file).copy(FormPlace(QStringLiteral("Button1")).translated(shown.WindowPlace()));
    EXPECT_TRUE(shown.Process().state() == QProcess::Running);
  }
  EXPECT_NE(buttons[0], buttons[1]) << "both styles drew the same button";
}

}  // namespace
