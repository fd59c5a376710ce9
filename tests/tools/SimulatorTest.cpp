// The receiver simulator, read through the serial control as the window
// would read a real receiver.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "Environment.h"
#include "EventPump.h"
#include "Programs.h"
#include "Pty.h"
#include "ReceivedTextDecoder.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"
#include "Uart.h"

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

// Whether `line` is a sentence with its checksum right and CR LF.
bool IsSentence(const std::string& line) {
  if (line.size() < 6 || line.front() != '$' || line.substr(line.size() - 2) != "\r\n")
    return false;
  const std::size_t star = line.size() - 5;
  if (line[star] != '*') return false;
  unsigned char sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  char expected[3];
  std::snprintf(expected, sizeof expected, "%02X", sum);
  return line.substr(star + 1, 2) == expected;
}

// Checks one sentence line, CR LF and checksum included; its fields.
std::vector<std::string> SentenceFields(const std::string& line) {
  EXPECT_TRUE(IsSentence(line)) << line;
  if (!IsSentence(line)) return {};
  return Split(line.substr(1, line.size() - 6), ',');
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

// --- A receiver of today, at a line speed ------------------------------------

// The simulator's line, opened as a reader that sets its own speed, as Wine's
// serial port and a program that looks for the receiver's speed do.
class TReader {
 public:
  explicit TReader(const std::string& device)
      : fd_(::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~TReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  bool SetSpeed(speed_t speed) const {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return false;
    cfmakeraw(&tio);
    cfsetospeed(&tio, speed);
    cfsetispeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
  }

  void Discard() const { ::tcflush(fd_, TCIFLUSH); }

  // Appends what the line holds now to `text`; whether there was any.
  bool Read(std::string& text) const {
    const std::size_t before = text.size();
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd_, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    return text.size() > before;
  }

 private:
  int fd_;
};

// The bursts of one second's sentences in `text` that came whole, each from
// its RMC to the line before the next second's, as lines with their CR LF.
std::vector<std::vector<std::string>> Bursts(const std::string& text) {
  std::vector<std::vector<std::string>> bursts;
  std::size_t at = text.find("$GNRMC");
  for (std::size_t next; at != std::string::npos; at = next) {
    next = text.find("$GNRMC", at + 1);
    if (next == std::string::npos) break;
    std::vector<std::string> burst;
    for (std::size_t start = at, end; start < next; start = end + 1) {
      end = text.find('\n', start);
      burst.push_back(text.substr(start, end + 1 - start));
    }
    bursts.push_back(burst);
  }
  return bursts;
}

std::string Kind(const std::string& line) { return line.substr(3, 3); }

// The burst's GGA; the test fails when it has none.
std::string GgaOf(const std::vector<std::string>& burst) {
  const auto gga = std::find_if(burst.begin(), burst.end(),
                                [](const std::string& line) { return Kind(line) == "GGA"; });
  EXPECT_NE(gga, burst.end());
  return gga == burst.end() ? std::string() : *gga;
}

// Checks one second's sentences of a receiver of today: each whole,
// checksummed and no longer than NMEA 0183 allows, in the order such a
// receiver sends them, RMC and GGA always among them and telling of one
// moment's fix.
void CheckBurst(const std::vector<std::string>& burst) {
  std::string kinds;  // each kind once, as the sentences follow each other
  for (const std::string& line : burst) {
    ASSERT_TRUE(IsSentence(line)) << line;
    EXPECT_LE(line.size(), 82u) << line;
    const std::string talker = line.substr(1, 2);
    const std::string kind = Kind(line);
    if (kind == "GSV") {
      EXPECT_TRUE(talker == "GP" || talker == "GL" || talker == "GA" || talker == "GB") << line;
    } else {
      EXPECT_EQ(talker, "GN") << line;
    }
    if (kinds.size() < 3 || kinds.substr(kinds.size() - 3) != kind) kinds += kind;
  }
  // The order RMC VTG GGA GSA GSV GLL, of which RMC and GGA never wait.
  const std::string order = "RMCVTGGGAGSAGSVGLL";
  std::size_t from = 0;
  for (std::size_t k = 0; k < kinds.size(); k += 3) {
    from = order.find(kinds.substr(k, 3), from);
    ASSERT_NE(from, std::string::npos) << kinds;
  }
  ASSERT_EQ(kinds.substr(0, 3), "RMC");
  ASSERT_NE(kinds.find("GGA"), std::string::npos) << kinds;
  const std::vector<std::string> rmc = SentenceFields(burst.front());
  const std::vector<std::string> gga = SentenceFields(GgaOf(burst));
  ASSERT_EQ(rmc.size(), 13u);
  ASSERT_EQ(gga.size(), 15u);
  EXPECT_EQ(rmc[1], gga[1]) << "one fix, one time";
  EXPECT_EQ(rmc[9].size(), 6u) << "ddmmyy";
  EXPECT_EQ(rmc[2] == "A", gga[6] == "1") << burst.front() << GgaOf(burst);
  if (gga[6] == "1") {
    EXPECT_EQ(rmc[3].substr(0, 5), "2503.");
    EXPECT_EQ(rmc[5].substr(0, 6), "12134.");
    EXPECT_EQ(gga[2], rmc[3]);
    EXPECT_EQ(gga[4], rmc[5]);
  }
}

// Seconds since midnight of a sentence's hhmmss.ss.
int SecondOfDay(const std::string& time) {
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(2, 2)) * 60 +
         std::stoi(time.substr(4, 2));
}

// The second a burst is for, from its RMC.
int SecondOf(const std::vector<std::string>& burst) {
  return SecondOfDay(SentenceFields(burst.front())[1]);
}

TEST(SatwatcherSimSpeed, SendsEachSecondWholeAtTheLinesPace) {
  constexpr double kCharactersPerSecond = 480;  // 4800 baud
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, {QStringLiteral("--speed"), QStringLiteral("4800")}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  const TReader reader(device);
  ASSERT_TRUE(reader.SetSpeed(B4800));

  using TClock = std::chrono::steady_clock;
  std::string text;
  std::vector<std::pair<std::size_t, TClock::time_point>> reads;  // where each read ended, when
  ASSERT_TRUE(PumpUntil([&] {
    if (reader.Read(text)) reads.emplace_back(text.size(), TClock::now());
    return Bursts(text).size() >= 2;
  })) << text;
  const std::vector<std::vector<std::string>> bursts = Bursts(text);
  for (const std::vector<std::string>& burst : bursts) ASSERT_NO_FATAL_FAILURE(CheckBurst(burst));
  EXPECT_EQ(SecondOf(bursts[1]), (SecondOf(bursts[0]) + 1) % 86400)
      << "a second's sentences fit in the second";

  // The second burst came steadily, at about 480 characters a second: read
  // as it came, its first and last bytes arrived some time apart.
  const auto arrived = [&](std::size_t offset) {
    for (const auto& [end, when] : reads) {
      if (end > offset) return when;
    }
    return reads.back().second;
  };
  std::size_t size = 0;
  for (const std::string& line : bursts[1]) size += line.size();
  const std::size_t first = text.find(bursts[1].front());  // stamped with its own second
  const std::chrono::duration<double> took = arrived(first + size - 1) - arrived(first);
  const double expected = static_cast<double>(size) / kCharactersPerSecond;
  EXPECT_GT(took.count(), expected / 2) << size << " characters came faster than the line carries";
  EXPECT_LT(took.count(), expected * 2 + 0.5) << size << " characters came slower";
}

// A GSV group as it came: its talker, signal ID, and the satellites in view
// by number, each with its SNR ("" when not tracked).
struct TGroup {
  std::string Talker, Signal;
  std::map<int, std::string> Snr;
};

// Checks the GSV sentences of `burst`: each of a whole group, its parts
// numbered 1 to N in a row, each but the last with four satellites, as many
// in all as V says, and its signal ID last. The groups, in the order they
// came.
std::vector<TGroup> GroupsOf(const std::vector<std::string>& burst) {
  std::vector<TGroup> groups;
  int parts = 0, part = 0, inView = 0;
  for (const std::string& line : burst) {
    if (Kind(line) != "GSV") {
      EXPECT_EQ(part, parts) << "a group cut after part " << part << " of " << parts;
      continue;
    }
    const std::vector<std::string> f = SentenceFields(line);
    if (f.size() < 4) {
      ADD_FAILURE() << line;
      continue;
    }
    const std::size_t after = f.size() - 4;  // fields after V
    EXPECT_EQ(after % 4, 1u) << "satellite blocks and a signal ID: " << line;
    if (part == parts) {  // the first part of a group
      groups.push_back({f[0].substr(0, 2), f.back(), {}});
      parts = std::stoi(f[1]);
      part = 0;
      inView = std::stoi(f[3]);
      EXPECT_EQ(parts, std::max(1, (inView + 3) / 4)) << line;
    }
    EXPECT_EQ(std::stoi(f[1]), parts) << line;
    EXPECT_EQ(std::stoi(f[2]), ++part) << line;
    EXPECT_EQ(std::stoi(f[3]), inView) << line;
    EXPECT_EQ(f[0].substr(0, 2), groups.back().Talker) << line;
    EXPECT_EQ(f.back(), groups.back().Signal) << line;
    const std::size_t blocks = after / 4;
    EXPECT_EQ(blocks, static_cast<std::size_t>(std::min(4, inView - 4 * (part - 1)))) << line;
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t at = 4 + 4 * b;
      EXPECT_EQ(f[at].size(), 2u) << line;
      const int elevation = std::stoi(f[at + 1]);
      const int azimuth = std::stoi(f[at + 2]);
      EXPECT_TRUE(elevation >= 0 && elevation <= 90 && azimuth >= 0 && azimuth < 360) << line;
      EXPECT_TRUE(groups.back().Snr.emplace(std::stoi(f[at]), f[at + 3]).second) << line;
    }
  }
  EXPECT_EQ(part, parts) << "the last group cut";
  return groups;
}

// The satellite numbers NMEA 4.11 gives each system, by GSV talker.
bool NumberedAsTheSystem(const std::string& talker, int id) {
  if (talker == "GP") return id >= 1 && id <= 32;
  if (talker == "GL") return id >= 65 && id <= 96;
  if (talker == "GA") return id >= 1 && id <= 36;
  return talker == "GB" && id >= 1 && id <= 63;
}

struct TSkyRun {
  long Baud;
  speed_t Speed;
  int Bursts;  // seconds to read: enough for every group to come at least once

  friend void PrintTo(const TSkyRun& row, std::ostream* os) { *os << row.Baud; }
};

class SatwatcherSimSky : public testing::TestWithParam<TSkyRun> {};

TEST_P(SatwatcherSimSky, ComesInWholeGroupsThatFitTheLine) {
  const long baud = GetParam().Baud;
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, {QStringLiteral("--speed"), QString::number(baud)}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  const TReader reader(device);
  ASSERT_TRUE(reader.SetSpeed(GetParam().Speed));
  std::string text;
  ASSERT_TRUE(PumpUntil([&] {
    reader.Read(text);
    return Bursts(text).size() >= static_cast<std::size_t>(GetParam().Bursts);
  })) << text;

  // By system ID, its GSV talker and its first signal's ID.
  const std::map<std::string, std::string> systems{
      {"1", "GP1"}, {"2", "GL1"}, {"3", "GA7"}, {"4", "GB1"}};
  std::set<std::string> groupsSeen, gsaSeen;
  std::map<std::string, TGroup> latest;  // by talker and signal
  int usedChecked = 0;
  std::optional<int> second;
  for (const std::vector<std::string>& burst : Bursts(text)) {
    ASSERT_NO_FATAL_FAILURE(CheckBurst(burst));
    std::size_t bytes = 0;
    for (const std::string& line : burst) bytes += line.size();
    EXPECT_LE(bytes, static_cast<std::size_t>(baud / 10 * 85 / 100)) << "85% of a second's line";
    if (second) {
      EXPECT_EQ(SecondOf(burst), (*second + 1) % 86400) << "no second is skipped";
    }
    second = SecondOf(burst);

    std::map<std::string, TGroup> here;  // by talker and signal
    for (const TGroup& group : GroupsOf(burst)) {
      const std::string key = group.Talker + group.Signal;
      EXPECT_TRUE(here.emplace(key, group).second) << "one group of " << key << " a second";
      groupsSeen.insert(key);
      latest[key] = group;
      for (const auto& [id, snr] : group.Snr) {
        EXPECT_TRUE(NumberedAsTheSystem(group.Talker, id)) << key << " " << id;
      }
    }
    int usedInAll = 0;
    std::set<std::string> gsaHere;
    for (const std::string& line : burst) {
      if (Kind(line) != "GSA") continue;
      const std::vector<std::string> f = SentenceFields(line);
      ASSERT_EQ(f.size(), 19u) << "selection, mode, 12 places, 3 DOPs and the system ID: " << line;
      EXPECT_EQ(f[1], "A");
      EXPECT_EQ(f[2], "3") << "3D";
      ASSERT_EQ(systems.count(f[18]), 1u) << line;
      EXPECT_TRUE(gsaHere.insert(f[18]).second) << "one GSA of system " << f[18] << " a second";
      gsaSeen.insert(f[18]);
      const auto group = here.find(systems.at(f[18]));
      for (std::size_t place = 3; place < 15; ++place) {
        if (f[place].empty()) continue;
        ++usedInAll;
        if (group == here.end()) continue;
        // Sent with the sky of the same second: used only where in view and tracked.
        const auto it = group->second.Snr.find(std::stoi(f[place]));
        ASSERT_NE(it, group->second.Snr.end()) << f[place] << " used, not in view: " << line;
        EXPECT_FALSE(it->second.empty()) << f[place] << " used, not tracked: " << line;
        ++usedChecked;
      }
    }
    if (gsaHere.size() == systems.size()) {
      EXPECT_EQ(std::stoi(SentenceFields(GgaOf(burst))[7]), usedInAll)
          << "GGA counts the GSAs' satellites";
    }
  }
  EXPECT_EQ(groupsSeen, (std::set<std::string>{"GP1", "GP7", "GL1", "GA7", "GB1"}));
  EXPECT_EQ(gsaSeen, (std::set<std::string>{"1", "2", "3", "4"}));
  EXPECT_GT(usedChecked, 0);
  std::size_t inView = 0;  // satellites, not signals: L5 is a second signal of L1's satellites
  for (const auto& [key, group] : latest) {
    if (key != "GP7") inView += group.Snr.size();
  }
  EXPECT_GT(inView, 12u);
  for (const auto& [id, snr] : latest["GP7"].Snr) {
    EXPECT_EQ(latest["GP1"].Snr.count(id), 1u) << "L5 of G" << id << " without its L1";
  }
}

// At 4800 baud the whole sky takes five or six seconds; at 115200 it all
// comes every second.
INSTANTIATE_TEST_SUITE_P(Speeds, SatwatcherSimSky,
                         testing::Values(TSkyRun{4800, B4800, 7}, TSkyRun{9600, B9600, 3},
                                         TSkyRun{115200, B115200, 2}),
                         [](const auto& info) { return std::to_string(info.param.Baud); });

// What one second of a cold start says of the fix: "none", "2D" or "3D",
// each only when RMC, GGA and every GSA agree; empty when they do not. And
// how many satellites the GSAs name.
std::string FixOf(const std::vector<std::string>& burst, int& used) {
  std::set<std::string> says;
  used = 0;
  for (const std::string& line : burst) {
    const std::vector<std::string> f = SentenceFields(line);
    if (Kind(line) == "RMC") says.insert(f[2] == "A" ? "fix" : "none");
    if (Kind(line) == "GGA") says.insert(f[6] == "1" ? "fix" : f[6] == "0" ? "none" : f[6]);
    if (Kind(line) == "GSA") {
      says.insert(f[2] == "1" ? "none" : f[2] == "2" ? "2D" : f[2] == "3" ? "3D" : f[2]);
      for (std::size_t place = 3; place < 15; ++place) used += f[place].empty() ? 0 : 1;
    }
  }
  if (says == std::set<std::string>{"none"}) return "none";
  if (says.size() == 2 && says.count("fix") == 1) return says.count("2D") ? "2D" : "3D";
  return "";
}

TEST(SatwatcherSimColdStart, FindsTheSatellitesThenFixesIn2DThen3D) {
  TChildProcess sim;
  // Held back a second, so that the reader is there from the first.
  ASSERT_NO_FATAL_FAILURE(StartSimulator(
      sim, {QStringLiteral("--speed"), QStringLiteral("115200"), QStringLiteral("--cold-start=2"),
            QStringLiteral("--after"), QStringLiteral("1")}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  const TReader reader(device);
  ASSERT_TRUE(reader.SetSpeed(B115200));
  std::string text;
  ASSERT_TRUE(PumpUntil([&] {
    reader.Read(text);
    const std::vector<std::vector<std::string>> bursts = Bursts(text);
    int used = 0;
    return !bursts.empty() && FixOf(bursts.back(), used) == "3D";
  })) << text;

  // By the seconds since the first: no fix for 2, 2D for 4, then 3D.
  const std::vector<std::vector<std::string>> bursts = Bursts(text);
  const int start = SecondOf(bursts.front());
  std::set<std::string> phases;
  for (const std::vector<std::string>& burst : bursts) {
    ASSERT_NO_FATAL_FAILURE(CheckBurst(burst));
    const int age = (SecondOf(burst) - start + 86400) % 86400;
    int used = 0;
    const std::string fix = FixOf(burst, used);
    phases.insert(fix);
    EXPECT_EQ(fix, age < 2   ? "none"
                   : age < 6 ? "2D"
                             : "3D")
        << "at " << age << " s:\n"
        << testing::PrintToString(burst);
    std::size_t inView = 0, tracked = 0;
    for (const TGroup& group : GroupsOf(burst)) {
      if (group.Talker + group.Signal == "GP7") continue;
      for (const auto& [id, snr] : group.Snr) {
        ++inView;
        tracked += snr.empty() ? 0 : 1;
      }
    }
    EXPECT_GT(inView, 12u) << "the satellites in view are told from the first second on";
    EXPECT_EQ(std::stoi(SentenceFields(GgaOf(burst))[7]), used) << GgaOf(burst);
    if (age == 0) {
      EXPECT_EQ(tracked, 0u) << "nothing tracked at first";
    } else if (fix == "none") {
      EXPECT_GT(tracked, 0u) << "some found before the fix";
      EXPECT_LT(tracked, inView) << "not all found yet";
    }
    if (fix == "2D") {
      EXPECT_EQ(used, 3);
    } else if (fix == "3D") {
      EXPECT_GT(used, 12);
    }
  }
  EXPECT_EQ(phases, (std::set<std::string>{"none", "2D", "3D"}));
}

struct TWrongSpeed {
  const char* name;
  QStringList args;
  speed_t reader;  // the wrong speed the reader is set to first
  speed_t right;
  bool ascii;  // noise below 0x80 asked for

  friend void PrintTo(const TWrongSpeed& row, std::ostream* os) { *os << row.name; }
};

class SatwatcherSimWrongSpeed : public testing::TestWithParam<TWrongSpeed> {};

TEST_P(SatwatcherSimWrongSpeed, GetsNoiseUntilTheReaderTakesTheRightSpeed) {
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(sim, GetParam().args));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  const TReader reader(device);
  ASSERT_TRUE(reader.SetSpeed(GetParam().reader));
  reader.Discard();  // what came before the reader set its speed

  std::string noise;
  ASSERT_TRUE(PumpUntil([&] {
    reader.Read(noise);
    return noise.size() >= 200;
  })) << "no noise came";
  for (const std::string& line : Split(noise, '\n')) {
    EXPECT_FALSE(IsSentence(line + '\n')) << line;
  }
  if (GetParam().ascii) {
    for (const char c : noise) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << noise;
  }

  ASSERT_TRUE(reader.SetSpeed(GetParam().right));
  std::string text;
  ASSERT_TRUE(PumpUntil([&] {
    reader.Read(text);
    return !Bursts(text).empty();
  })) << text;
  CheckBurst(Bursts(text).front());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, SatwatcherSimWrongSpeed,
    testing::Values(
        TWrongSpeed{
            "Faster", {QStringLiteral("--speed"), QStringLiteral("4800")}, B9600, B4800, false},
        TWrongSpeed{
            "Slower", {QStringLiteral("--speed"), QStringLiteral("9600")}, B4800, B9600, false},
        // The byte 0x98 is among the noise a 19200 reader gets of a 9600 line.
        TWrongSpeed{
            "AsciiNoise",
            {QStringLiteral("--speed"), QStringLiteral("9600"), QStringLiteral("--ascii-noise")},
            B19200,
            B9600,
            true},
        TWrongSpeed{
            "HungUp", {QStringLiteral("--speed"), QStringLiteral("9600")}, B0, B9600, false},
        TWrongSpeed{"NotInTheList",
                    {QStringLiteral("--speed"), QStringLiteral("115200")},
                    B230400,
                    B115200,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SatwatcherSimSpeed, ReplaysTheLogBackToBackAtThatSpeed) {
  QTemporaryDir dir;
  const std::string log = dir.filePath(QStringLiteral("recorded.nmea")).toStdString();
  std::string expected;
  {
    std::ofstream out(log, std::ios::binary);
    for (int i = 0; i < 300; ++i) {
      const std::string line = "$GPTXT,line " + std::to_string(i) + std::string(i % 40, '.');
      out << line << (i % 2 == 0 ? "\r\n" : "\n");
      expected += line + "\r\n";
    }
  }
  const auto started = std::chrono::steady_clock::now();
  TChildProcess sim;
  ASSERT_NO_FATAL_FAILURE(StartSimulator(
      sim, {QStringLiteral("--speed"), QStringLiteral("115200"), QStringLiteral("--replay"),
            QString::fromStdString(log), QStringLiteral("--once")}));
  const std::string device = sim.FirstLine().toStdString();
  ASSERT_FALSE(device.empty());
  const TReader reader(device);
  ASSERT_TRUE(reader.SetSpeed(B115200));

  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    reader.Read(received);
    return received.size() >= expected.size();
  })) << received;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(received, expected);
  // Back to back at 11520 characters a second, not two lines a second.
  const double onTheLine = static_cast<double>(expected.size()) / 11520;
  EXPECT_GT(took.count(), onTheLine);
  EXPECT_LT(took.count(), onTheLine * 3 + 2);

  ASSERT_TRUE(sim.WaitForEnd()) << "--once ends after the last line";
  EXPECT_TRUE(sim.ExitedWith(0));
}

struct TBadOptions {
  const char* name;
  QStringList args;
  const char* named;  // the option the message names

  friend void PrintTo(const TBadOptions& row, std::ostream* os) { *os << row.name; }
};

class SatwatcherSimOptions : public testing::TestWithParam<TBadOptions> {};

TEST_P(SatwatcherSimOptions, AreRefusedNamingTheOption) {
  const TRun run = RunToEnd(SimulatorProgram(), GetParam().args);
  ASSERT_TRUE(run.Exited);
  EXPECT_EQ(run.Code, 2);
  EXPECT_TRUE(run.Out.isEmpty()) << "no line was opened";
  const std::string firstLine = run.Err.left(run.Err.indexOf('\n')).toStdString();
  EXPECT_EQ(firstLine.rfind("satwatcher-sim: ", 0), 0u) << firstLine;
  EXPECT_NE(firstLine.find(GetParam().named), std::string::npos) << firstLine;
}

INSTANTIATE_TEST_SUITE_P(
    Refused, SatwatcherSimOptions,
    testing::Values(
        TBadOptions{"SpeedWithoutValue", {QStringLiteral("--speed")}, "--speed"},
        TBadOptions{
            "SpeedNotInTheList", {QStringLiteral("--speed"), QStringLiteral("300")}, "--speed"},
        TBadOptions{
            "SpeedNotANumber", {QStringLiteral("--speed"), QStringLiteral("9600baud")}, "--speed"},
        TBadOptions{
            "SpeedNegative", {QStringLiteral("--speed"), QStringLiteral("-9600")}, "--speed"},
        TBadOptions{
            "LineRateWithSpeed",
            {QStringLiteral("--line-rate"), QStringLiteral("--speed"), QStringLiteral("9600")},
            "--line-rate"},
        TBadOptions{"AsciiNoiseAlone", {QStringLiteral("--ascii-noise")}, "--ascii-noise"},
        TBadOptions{
            "AfterNoNumber", {QStringLiteral("--after"), QStringLiteral("soon")}, "--after"},
        TBadOptions{"ColdStartWithoutSpeed", {QStringLiteral("--cold-start")}, "--cold-start"},
        TBadOptions{"ColdStartWithReplay",
                    {QStringLiteral("--speed"), QStringLiteral("9600"), QStringLiteral("--replay"),
                     QStringLiteral("log.nmea"), QStringLiteral("--cold-start")},
                    "--cold-start"},
        TBadOptions{"ColdStartNoNumber",
                    {QStringLiteral("--speed"), QStringLiteral("9600"),
                     QStringLiteral("--cold-start=soon")},
                    "--cold-start"},
        TBadOptions{
            "ColdStartNone",
            {QStringLiteral("--speed"), QStringLiteral("9600"), QStringLiteral("--cold-start=0")},
            "--cold-start"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The reader's UART at another speed than the line's -----------------------

TEST(SatwatcherSimUart, AReaderAtTheLinesSpeedGetsEveryByteAsSent) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (const long baud : {600L, 4800L, 9600L, 115200L}) {
    EXPECT_EQ(HeardAt(all, baud, baud), all) << baud;
  }
}

struct THeard {
  const char* name;
  std::string sent;
  long line;
  long reader;
  std::string heard;

  friend void PrintTo(const THeard& row, std::ostream* os) { *os << row.name; }
};

class SatwatcherSimUartNoise : public testing::TestWithParam<THeard> {};

TEST_P(SatwatcherSimUartNoise, IsWhatARealUartSamples) {
  EXPECT_EQ(HeardAt(GetParam().sent, GetParam().line, GetParam().reader), GetParam().heard);
}

// Worked by hand: the line's bits 0 (start), the data least significant first,
// 1 (stop), then idle 1s; the reader's sample i of a character that starts at
// an edge falls (i + 1/2) of its bits later, and takes the line's bit that
// holds that moment, the later one on a boundary.
INSTANTIATE_TEST_SUITE_P(
    Ratios, SatwatcherSimUartNoise,
    testing::Values(
        // Twice as fast: each line bit is sampled twice, from the start bit
        // on; its character is over halfway through the line's.
        THeard{"FasterAllOnes", "\xFF", 9600, 19200, "\xFE"},
        THeard{"FasterAllZeros", "\x00"s, 9600, 19200, "\x00"s},  // a framing error
        // 0 1010 1010 1: 0 0 1 1 0 0 1 1 0 | 0, then from the edge into the
        // line's fourth data bit: 0 0 1 1 0 0 1 1 1 | 1.
        THeard{"FasterAlternating", "\x55", 9600, 19200, "\x66\xE6"},
        // Half as fast: samples fall on the line's odd bits. 0x55 puts a 1 in
        // each, so every edge is a start bit gone high by its middle.
        THeard{"SlowerAlternating", "\x55", 9600, 4800, ""},
        THeard{"SlowerAllOnes", "\xFF", 9600, 4800, ""},
        // 0000 0000 0 1, idle: 0 0 0 0 1 1 1 1 1 | 1.
        THeard{"SlowerAllZeros", "\x00"s, 9600, 4800, "\xF8"},
        // Two characters: the sample at the first one's stop bit is 1.
        THeard{"SlowerTwoZeros", "\x00\x00"s, 9600, 4800, "\x08"},
        // 12 times as slow: one sample every 1.2 line characters; only the
        // stop bits are 1, and none is hit; the rest of the flood holds no
        // falling edge after the character's stop sample.
        THeard{"TwelveTimesSlower", std::string(12, '\0'), 115200, 9600, "\x00"s},
        // One and a half times as fast: samples at 0, 1, 1, 2, 3, 3, 4, 5, 5, 6
        // line bits from the edge. 'A' is 0 1000 0010 1: 0 1 1 0 0 0 0 0 0 | 0,
        // then an edge at the last data bit, with idle behind it.
        THeard{"OneAndAHalfFaster", "A", 38400, 57600, "\x03\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SatwatcherSimUart, HearsTheSameWhateverPiecesTheLineCarriesItIn) {
  const std::string sentence =
      "$GNGGA,064604.00,2503.5005,N,12134.8000,E,1,12,0.9,12.0,M,16.0,M,,*45\r\n";
  for (const auto& [line, reader] : {std::pair{9600L, 4800L},
                                     {4800L, 9600L},
                                     {115200L, 600L},
                                     {600L, 115200L},
                                     {38400L, 57600L}}) {
    TUartReceiver uart(line, reader);
    std::string heard;
    for (const char c : sentence) {
      uart.Send(std::string_view(&c, 1));
      heard += uart.Take();
    }
    uart.Idle(1'000'000);
    EXPECT_FALSE(uart.Busy());
    heard += uart.Take();
    EXPECT_EQ(heard, HeardAt(sentence, line, reader)) << line << " heard at " << reader;
  }
}

}  // namespace
