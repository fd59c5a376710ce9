// The receiver simulator, read through the serial control as the window
// would read a real receiver.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Environment.h"
#include "EventPump.h"
#include "Programs.h"
#include "Pty.h"
#include "ReceivedTextDecoder.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"

using namespace std::string_literals;

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The complete lines of `text`, each with its CR LF, leaving out a first line
// that the read may have caught in its middle.
std::vector<std::string> CompleteLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end + 1 - start));
  }
  if (!lines.empty() && lines.front().front() != '$') lines.erase(lines.begin());
  return lines;
}

// Checks one sentence line, CR LF and checksum included; its fields.
std::vector<std::string> SentenceFields(const std::string& line) {
  EXPECT_GE(line.size(), 6u);
  if (line.size() < 6) return {};
  EXPECT_EQ(line.front(), '$') << line;
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << line;
  const std::size_t star = line.size() - 5;
  EXPECT_EQ(line[star], '*') << line;
  unsigned char sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  char expected[3];
  std::snprintf(expected, sizeof expected, "%02X", sum);
  EXPECT_EQ(line.substr(star + 1, 2), expected) << "checksum of " << line;
  return Split(line.substr(1, star - 1), ',');
}

bool EndsInAPair(const std::string& text, int pairs) {
  const std::vector<std::string> lines = CompleteLines(text);
  int rmc = 0;
  for (const std::string& line : lines) rmc += line.rfind("$GPRMC", 0) == 0;
  return rmc >= pairs;
}

// Reads `comm` as the window's polls do until `text` holds `pairs` sentence
// pairs; false when they never come.
bool ReadPairs(TSerialControl& comm, int pairs, std::string& text) {
  return PumpUntil([&] {
    text += ReadReceivedText(comm);
    return EndsInAPair(text, pairs);
  });
}

// The simulator started with `arguments`; the test fails when it does not
// start.
void StartSimulator(TChildProcess& sim, const QStringList& arguments) {
  ASSERT_TRUE(sim.Start(SimulatorProgram(), arguments)) << "satwatcher-sim did not start";
}

struct TSimRun {
  const char* name;
  QStringList args;
  int pairs;  // how many GGA and RMC pairs to wait for

  friend void PrintTo(const TSimRun& run, std::ostream* os) { *os << run.name; }
};

class SatwatcherSim : public testing::TestWithParam<TSimRun> {};

TEST_P(SatwatcherSim, SendsGgaAndRmcThatParseAndDecode) {
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, GetParam().args));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  TScopedVariable env("SATWATCHER_COM4", device);
  TLineControl comm;
  SetUpPort(comm);

  std::string text;
  ASSERT_TRUE(ReadPairs(comm, GetParam().pairs, text)) << text;

  const std::vector<std::string> lines = CompleteLines(text);
  ASSERT_GE(lines.size(), 2u);
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::vector<std::string> gga = SentenceFields(lines[i]);
    const std::vector<std::string> rmc = SentenceFields(lines[i + 1]);
    ASSERT_EQ(gga.size(), 15u) << lines[i];
    ASSERT_EQ(rmc.size(), 13u) << lines[i + 1];
    EXPECT_EQ(gga[0], "GPGGA");
    EXPECT_EQ(rmc[0], "GPRMC");
    EXPECT_EQ(gga[1], rmc[1]) << "one fix, one time";
    EXPECT_EQ(gga[2].substr(0, 5), "2503.");
    EXPECT_EQ(gga[3], "N");
    EXPECT_EQ(gga[4].substr(0, 6), "12134.");
    EXPECT_EQ(gga[5], "E");
    EXPECT_EQ(gga[6], "1") << "fixed";
    EXPECT_EQ(gga[7], "08") << "satellites";
    EXPECT_EQ(rmc[2], "A");
    EXPECT_EQ(rmc[3], gga[2]);
    EXPECT_EQ(rmc[5], gga[4]);
    EXPECT_EQ(rmc[9].size(), 6u) << "ddmmyy";

    // The window's decoder reads the pair in full.
    const TDisplayUpdate update = DecodeReceivedText(lines[i] + lines[i + 1]);
    EXPECT_EQ(update.FixText, "已定位");
    EXPECT_EQ(update.Satellites, "08");
    EXPECT_EQ(update.Latitude, gga[2]);
    EXPECT_EQ(update.Longitude, gga[4]);
    EXPECT_EQ(update.Hemisphere, "北半球 東半球");
    EXPECT_TRUE(update.LocalTime.has_value());
    EXPECT_FALSE(update.Error.has_value()) << *update.Error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SatwatcherSim,
    testing::Values(TSimRun{"Default", {}, 2},
                    // 60 characters a second: a pair takes more than two seconds.
                    TSimRun{"LineRate", {"--line-rate"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The most a serial control's buffer holds: two seconds' long lines.
constexpr std::int16_t kLargestBuffer = 32767;

TEST(SatwatcherSimReplay, SendsTheLogLineByLineWithCrLf) {
  QTemporaryDir dir;
  const std::string log = dir.filePath(QStringLiteral("recorded.nmea")).toStdString();
  {
    std::ofstream out(log, std::ios::binary);
    out << "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n"
        << "bare line feed\n"
        << "junk\0\xff\x80 bytes\n"s
        << "\n"
        // Lines longer than any sentence go in pieces of 4096 bytes.
        << std::string(4096, 'L') << "\r\n"
        << std::string(5000, 'M') << "\n"
        << "no line end";
  }
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(
      sim, {QStringLiteral("--replay"), QString::fromStdString(log), QStringLiteral("--once")}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());

  // Opened without the set-up's discard, so not even the first line is missed.
  TScopedVariable env("SATWATCHER_COM4", device);
  TLineControl comm;
  comm.SetCommPort(4);
  comm.SetInBufferSize(kLargestBuffer);
  comm.SetSettings("600,n,8,1");
  comm.SetPortOpen(VARIANT_TRUE);

  const std::string expected =
      "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n"
      "bare line feed\r\n" +
      "junk\0\xff\x80 bytes\r\n"s + "\r\n" + std::string(4096, 'L') + "\r\n" +
      std::string(4096, 'M') + "\r\n" + std::string(904, 'M') + "\r\nno line end\r\n";
  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    received += comm.ReceivedData();
    return received.size() >= expected.size();
  })) << received;
  EXPECT_EQ(received, expected);

  ASSERT_TRUE(sim.WaitForEnd()) << "--once ends after the last line";
  EXPECT_TRUE(sim.ExitedWith(0));
}

// A log with no end: a file with no line end in it, or a device whose lines
// come as they come. Each is sent as it is read, a line at a time, so the
// simulator starts at once and takes no more memory than one line.
struct TEndlessLog {
  const char* name;
  bool device;  // a pseudo-terminal the test writes lines into, else /dev/zero
  std::string expected;

  friend void PrintTo(const TEndlessLog& log, std::ostream* os) { *os << log.name; }
};

class SatwatcherSimEndlessReplay : public testing::TestWithParam<TEndlessLog> {};

TEST_P(SatwatcherSimEndlessReplay, StartsAndSendsWhatItReads) {
  TPty source;
  const QString log =
      GetParam().device ? QString::fromStdString(source.Path()) : QStringLiteral("/dev/zero");
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, {QStringLiteral("--replay"), log}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty()) << "the simulator never started";
  if (GetParam().device) {
    ASSERT_TRUE(source.Write("$GPGGA,from a device\n"));
  }

  TScopedVariable env("SATWATCHER_COM4", device);
  TLineControl comm;
  comm.SetCommPort(4);
  comm.SetInBufferSize(kLargestBuffer);
  comm.SetPortOpen(VARIANT_TRUE);
  const std::string& expected = GetParam().expected;
  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    received += comm.ReceivedData();
    return received.size() >= expected.size();
  })) << received.size()
      << " bytes";
  EXPECT_TRUE(received.substr(0, expected.size()) == expected);
  EXPECT_FALSE(sim.WaitForEnd(0)) << "the simulator ended";
}

// Sent over and over, or once: with --once a stop must not wait for the line
// after this one either.
class SatwatcherSimEndlessReplayStop : public testing::TestWithParam<bool> {};

TEST_P(SatwatcherSimEndlessReplayStop, EndsCleanlyWhileALineIsInComing) {
  TPty source;
  TChildProcess sim;
  QStringList args{QStringLiteral("--replay"), QString::fromStdString(source.Path())};
  if (GetParam()) args << QStringLiteral("--once");
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, args));
  ASSERT_FALSE(sim.FirstLine().isEmpty());
  // Raw, so that the simulator takes the bytes of a line as they come and
  // waits for the rest of it.
  termios raw = source.Settings();
  cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(source.Slave(), TCSANOW, &raw), 0);
  ASSERT_TRUE(source.Write("$GPGGA,half a line"));
  ASSERT_TRUE(PumpUntil([&] { return source.Queued() == 0; })) << "the simulator never read";
  sim.Signal(SIGTERM);
  ASSERT_TRUE(sim.WaitForEnd());
  EXPECT_TRUE(sim.ExitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Sends, SatwatcherSimEndlessReplayStop, testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "Once" : "Repeated");
                         });

INSTANTIATE_TEST_SUITE_P(Logs, SatwatcherSimEndlessReplay,
                         testing::Values(TEndlessLog{"DevZero", false,
                                                     std::string(4096, '\0') + "\r\n" +
                                                         std::string(4096, '\0') + "\r\n"},
                                         TEndlessLog{"Device", true, "$GPGGA,from a device\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SatwatcherSimDevice, WritesToAnExistingDevice) {
  TPty pty;
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(
      StartSimulator(sim, {QStringLiteral("--device"), QString::fromStdString(pty.Path())}));
  EXPECT_EQ(sim.FirstLine().toStdString(), pty.Path());

  std::string text;
  ASSERT_TRUE(PumpUntil([&] {
    char chunk[256];
    for (ssize_t n; (n = ::read(pty.Master(), chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    return EndsInAPair(text, 1);
  })) << text;
  const std::vector<std::string> lines = CompleteLines(text);
  EXPECT_EQ(SentenceFields(lines[0])[0], "GPGGA");
  EXPECT_EQ(SentenceFields(lines[1])[0], "GPRMC");
  const termios tio = pty.Settings();
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B600)) << "the simulator sets the line up";
}

TEST(SatwatcherSimReaders, AReaderMayLeaveAndComeBack) {
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, {}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  TScopedVariable env("SATWATCHER_COM4", device);
  // An open end of the line that never reads, opened before any reader can
  // claim the line for itself: it sees what the simulator sends while no
  // reader is there.
  struct TWatch {
    int fd;
    ~TWatch() { ::close(fd); }
  } watch{::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
  ASSERT_GE(watch.fd, 0);
  const auto queued = [&watch] {
    int count = 0;
    ::ioctl(watch.fd, FIONREAD, &count);
    return count;
  };

  for (int visit = 0; visit < 2; ++visit) {
    TLineControl comm;
    SetUpPort(comm);
    std::string text;
    ASSERT_TRUE(ReadPairs(comm, 1, text)) << "visit " << visit << ": " << text;
    if (visit == 0) {
      comm.SetPortOpen(VARIANT_FALSE);
      // Away until the simulator has sent while nobody read.
      const int left = queued();
      ASSERT_TRUE(PumpUntil([&] { return queued() > left; })) << "nothing sent while away";
    }
  }
  EXPECT_FALSE(sim.WaitForEnd(0)) << "the simulator kept running";
}

class SatwatcherSimSignal : public testing::TestWithParam<int> {};

TEST_P(SatwatcherSimSignal, EndsCleanly) {
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, {}));
  ASSERT_FALSE(sim.FirstLine().isEmpty());
  sim.Signal(GetParam());
  ASSERT_TRUE(sim.WaitForEnd());
  EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(sim.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, SatwatcherSimSignal, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
