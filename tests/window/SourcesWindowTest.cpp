// The window reading a source in the serial port's place, as the command
// line names it: a real gpsd on the simulator's line, a TCP server on
// loopback, a capture played to its end, and the recording of what came.
// The readings and the title are the window's; the boxes the error
// display's.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "BoxWatcher.h"
#include "ChildProcess.h"
#include "EventPump.h"
#include "Form2Window.h"
#include "FormFixture.h"
#include "ProcFigures.h"
#include "Programs.h"
#include "SentenceReader.h"
#include "SkyPanel.h"
#include "StartUp.h"

namespace {

using TKind = TSourceChoice::TKind;

// Under a sanitizer the allocator holds freed memory back on purpose, so
// the heap's size says nothing of what the program holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapTellsWhatIsHeld = false;
#else
constexpr bool kHeapTellsWhatIsHeld = true;
#endif

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string CorpusPath(const std::string& log) {
  return std::string(SATWATCHER_CORPUS_DIR) + "/" + log;
}

// A TCP port free on loopback now, for a server started after.
std::uint16_t FreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

// The window as the program makes it for `options`, shown.
std::unique_ptr<TForm2Window> Window(const TReadingOptions& options) {
  auto form = std::make_unique<TForm2Window>(nullptr, options);
  ShowMainWindow(*form, TStartState::Normal);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  return form;
}

TReadingOptions Reading(TKind kind, TNetworkAddress address, std::string file = {},
                        std::string record = {}) {
  TReadingOptions options;
  options.AnyReceiver = true;
  options.Source = {kind, std::move(address), std::move(file)};
  options.Record = std::move(record);
  return options;
}

// gpsd on the simulator's line, as Debian's gpsd holds a receiver, on a
// port of its own.
class GpsdOnSimulator : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        simulator.Start(SimulatorProgram(), {QStringLiteral("--speed"), QStringLiteral("9600")}));
    line = simulator.FirstLine();
    ASSERT_TRUE(line.startsWith(QLatin1String("/dev/"))) << line.toStdString();
    port = FreePort();
    StartGpsd();
  }

  void StartGpsd() {
    gpsd = std::make_unique<TChildProcess>();
    ASSERT_TRUE(
        gpsd->Start(QStringLiteral("gpsd"), {QStringLiteral("-N"), QStringLiteral("-n"),
                                             QStringLiteral("-S"), QString::number(port), line}));
    // Listening once it answers.
    ASSERT_TRUE(PumpUntil([&] {
      const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(probe);
      return up;
    }));
  }

  TChildProcess simulator;
  std::unique_ptr<TChildProcess> gpsd;
  QString line;
  std::uint16_t port = 0;
};

TEST_F(GpsdOnSimulator, TheWindowShowsTheReceiverAndALossOfGpsdAndItsReturn) {
  TBoxWatcher boxes;
  const std::unique_ptr<TForm2Window> form = Window(Reading(TKind::Gpsd, {"localhost", port}));
  const std::string address = "localhost:" + std::to_string(port);
  EXPECT_EQ(form->windowTitle().toStdString(), "Satwatcher — 任何接收器 gpsd " + address);
  const TWindowState initial = Snapshot(*form);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  // The simulator's position, through gpsd; none of gpsd's own JSON.
  ASSERT_TRUE(PumpUntil([&] {
    const TWindowState now = Snapshot(*form);
    return !now.Edit1.isEmpty() && now.Label11 != initial.Label11;
  }));
  EXPECT_FALSE(form->Memo1->toPlainText().contains(QLatin1Char('{')));
  EXPECT_EQ(boxes.Count, 0);

  gpsd->Stop();
  ASSERT_TRUE(PumpUntil([&] { return boxes.Count > 0; }));
  EXPECT_EQ(boxes.Seen.front().Text.toStdString(),
            "Lost the receiver on gpsd at " + address + ": the connection was closed at " +
                address + ". It is opened again by itself when it comes back.");

  StartGpsd();
  form->Edit1->clear();
  ASSERT_TRUE(PumpUntil([&] { return !form->Edit1->text().isEmpty(); }));
}

// A capture at 115200 baud's pace, to its end: the last readings of the
// log, and the title says it ended.
TEST(ReplayWindow, EndsWithTheLogsLastReadingsAndSaysSo) {
  const std::string log = "gpsd-bu353s4.nmea";
  TReadingOptions options;
  options.AnyReceiver = true;
  options.Speed = 115200;
  options.Source = {TKind::Replay, {}, CorpusPath(log)};
  const std::unique_ptr<TForm2Window> form = Window(options);
  EXPECT_EQ(form->windowTitle().toStdString(), "Satwatcher — 任何接收器 重播 " + log);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form->windowTitle().endsWith(QStringLiteral("(結束)")); }));
  EXPECT_EQ(form->windowTitle().toStdString(), "Satwatcher — 任何接收器 重播 " + log + " (結束)");

  TSentenceReader reader;
  TDisplayUpdate last;
  ShowUpdate(last, reader.Read(FileText(CorpusPath(log))));
  ASSERT_TRUE(last.Longitude && last.Latitude && last.LocalTime);
  // The tick after the end shows what came last.
  ASSERT_TRUE(PumpUntil([&] { return form->Edit1->text().toStdString() == *last.Longitude; }));
  EXPECT_EQ(form->Edit2->text().toStdString(), *last.Latitude);
  EXPECT_EQ(form->Label5->text().toStdString(), *last.LocalTime);
}

// A TCP server on loopback that sends what the test gives it.
class TcpWindow : public testing::Test {
 protected:
  void SetUp() override {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  void TearDown() override {
    if (client >= 0) ::close(client);
    ::close(listener);
  }
  void Send(std::string_view bytes) const {
    ASSERT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  int listener = -1;
  int client = -1;
  std::uint16_t port = 0;
};

// Every byte sent after the program connected is in the file as it came,
// also what came while polling was stopped; what the file held before stays.
TEST_F(TcpWindow, TheRecordingHoldsWhatCameAlsoWhilePollingWasStopped) {
  const std::string record = testing::TempDir() + "window-record.nmea";
  std::ofstream(record, std::ios::binary | std::ios::trunc) << "kept\r\n";
  TBoxWatcher boxes;
  const std::unique_ptr<TForm2Window> form =
      Window(Reading(TKind::Tcp, {"127.0.0.1", port}, {}, record));
  EXPECT_EQ(form->windowTitle().toStdString(),
            "Satwatcher — 任何接收器 tcp 127.0.0.1:" + std::to_string(port));
  client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(client, 0);
  const std::string log = FileText(CorpusPath("gpsd-bu353s4.nmea"));
  const std::string half = log.substr(0, log.size() / 2);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  Send(half);
  ASSERT_TRUE(PumpUntil([&] { return !form->Edit1->text().isEmpty(); }));

  QTest::mouseClick(form->Button2, Qt::LeftButton);
  const std::string rest = log.substr(half.size()) + std::string("\0\x80\r\n", 4);
  Send(rest);
  ASSERT_TRUE(PumpUntil([&] { return FileText(record) == "kept\r\n" + half + rest; }));
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(boxes.Count, 0);
}

// What a window showed of a receiver is what its recording shows when
// played back: the form's readings, the sky's, and the satellites.
TEST_F(TcpWindow, ARecordingReplaysToTheSameReadings) {
  const std::string record = testing::TempDir() + "replayed-record.nmea";
  std::remove(record.c_str());
  const auto shown = [](const TForm2Window& form) {
    TWindowState state = Snapshot(form);
    state.Memo1 = QString();
    QStringList sky;
    // All but 首次定位, which counts the seconds since 接收, not the receiver's.
    for (std::size_t i = 0; i < form.SkyPanel->Values.size(); ++i) {
      if (i != 5) sky << form.SkyPanel->Values[i]->text();
    }
    for (int row = 0; row < form.SkyPanel->Table->rowCount(); ++row) {
      for (int column = 0; column < form.SkyPanel->Table->columnCount(); ++column) {
        const QTableWidgetItem* cell = form.SkyPanel->Table->item(row, column);
        sky << (cell != nullptr ? cell->text() : QString());
      }
    }
    return std::pair(state, sky);
  };
  const std::string log = FileText(CorpusPath("gpsd-bu353s4.nmea"));
  TReadingOptions options = Reading(TKind::Tcp, {"127.0.0.1", port}, {}, record);
  std::pair<TWindowState, QStringList> live;
  {
    const std::unique_ptr<TForm2Window> form = Window(options);
    client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    Send(log);
    ASSERT_TRUE(PumpUntil([&] { return FileText(record) == log; }));
    // A tick or two on, the window has read all of it.
    QTest::qWait(2500);
    live = shown(*form);
    ASSERT_FALSE(live.first.Edit1.isEmpty());
    ::close(std::exchange(client, -1));
  }
  TReadingOptions replay;
  replay.AnyReceiver = true;
  replay.Speed = 115200;
  replay.Source = {TKind::Replay, {}, record};
  const std::unique_ptr<TForm2Window> played = Window(replay);
  QTest::mouseClick(played->Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return played->windowTitle().endsWith(QStringLiteral("(結束)")); }));
  ASSERT_TRUE(PumpUntil([&] { return shown(*played) == live; }))
      << testing::PrintToString(shown(*played).first) << " against "
      << testing::PrintToString(live.first);
}

// Over the serial line in the default reading: what the line brought, also
// while polling was stopped, is in the file as it came, NUL bytes and all.
TEST(SerialRecording, HoldsWhatTheLineBroughtAlsoWhilePollingWasStopped) {
  const std::string record = testing::TempDir() + "serial-record.nmea";
  std::remove(record.c_str());
  TReadingOptions options;
  options.Record = record;
  TFormOnLine on(true, options);
  const std::string first = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
  ASSERT_TRUE(on.pty.Write(first));
  QTest::mouseClick(on.form->Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return FileText(record) == first; }));
  QTest::mouseClick(on.form->Button2, Qt::LeftButton);
  const std::string stopped = std::string("\0\xff while stopped\r\n", 18) + first;
  ASSERT_TRUE(on.pty.Write(stopped));
  QTest::mouseClick(on.form->Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return FileText(record) == first + stopped; }));
  EXPECT_EQ(on.boxes.Count, 0);
}

// A recording that does not open is one box naming the file, and the
// receiver is read all the same; a full disk stops it with one box.
TEST_F(TcpWindow, ARecordingThatFailsIsToldOnceAndReadingGoesOn) {
  for (const std::string& file :
       {testing::TempDir() + "no/such/folder/r.nmea", std::string("/dev/full")}) {
    TBoxWatcher boxes;
    const std::unique_ptr<TForm2Window> form =
        Window(Reading(TKind::Tcp, {"127.0.0.1", port}, {}, file));
    client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(client, 0);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const std::string log = FileText(CorpusPath("gpsd-bu353s4.nmea"));
    Send(log);
    ASSERT_TRUE(PumpUntil([&] { return !form->Edit1->text().isEmpty() && boxes.Count > 0; }));
    // A tick or two more: no other box.
    form->Edit1->clear();
    Send(log);
    ASSERT_TRUE(PumpUntil([&] { return !form->Edit1->text().isEmpty(); }));
    ASSERT_EQ(boxes.Count, 1) << file;
    const std::string told = boxes.Seen.front().Text.toStdString();
    EXPECT_TRUE(told.starts_with("Cannot record to " + file + ": No such file") ||
                told == "Recording to /dev/full stopped: No space left on device; reading goes on.")
        << told;
    ::close(client);
    client = -1;
  }
}

// 50 MB of one endless line at full speed, then a receiver: the window
// answers all along, holds no more than its buffer, and reads the
// receiver's sentences once the flood has passed.
TEST_F(TcpWindow, AFloodOfOneEndlessLineIsCutAndTheSentencesAfterItRead) {
  const std::unique_ptr<TForm2Window> form = Window(Reading(TKind::Tcp, {"127.0.0.1", port}));
  client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(client, 0);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  const long before = ResidentOf(::getpid()).AnonKiB;
  std::atomic<bool> flooded = false;
  std::thread flood([&] {
    const std::string block(1 << 20, 'x');
    bool sent = ::send(client, "$GPGGA,", 7, MSG_NOSIGNAL) == 7;
    for (int i = 0; sent && i < 50; ++i) {
      std::string_view left = block;
      while (sent && !left.empty()) {
        const ssize_t n = ::send(client, left.data(), left.size(), MSG_NOSIGNAL);
        sent = n > 0;
        if (sent) left.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    flooded = sent;
  });
  // The event loop goes on while the flood comes.
  int ticks = 0;
  long most = before;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    ++ticks;
    most = std::max(most, ResidentOf(::getpid()).AnonKiB);
  });
  beat.start(100);
  ASSERT_TRUE(PumpUntil([&] { return flooded.load(); }));
  flood.join();
  // A fast machine takes the flood in less than a beat: the window answers
  // after it all the same.
  EXPECT_TRUE(PumpUntil([&] { return ticks > 0; }));
  most = std::max(most, ResidentOf(::getpid()).AnonKiB);
  if (kHeapTellsWhatIsHeld) {
    EXPECT_LT(most - before, 64 * 1024) << "KiB grown while flooded";
  }
  // The receiver goes on sending, as one does every second; what came
  // while the buffer was full was dropped.
  form->Edit1->clear();
  Send("\r\n");
  const std::string log = FileText(CorpusPath("gpsd-bu353s4.nmea"));
  QTimer receiver;
  QObject::connect(&receiver, &QTimer::timeout, [&] { Send(log); });
  receiver.start(250);
  ASSERT_TRUE(PumpUntil([&] { return !form->Edit1->text().isEmpty(); }));
}

}  // namespace
