// The sources in the serial port's place, each read by the serial control
// as the window reads it: a TCP server and gpsd's raw NMEA on real loopback
// sockets, datagrams sent to a UDP port, a capture played by a clock the
// test moves, and the recording of what came.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "EventPump.h"
#include "ManualClock.h"
#include "ProcFigures.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "Recording.h"
#include "ReplayDevice.h"
#include "SerialControl.h"
#include "SerialFailure.h"
#include "SocketDevice.h"

namespace {

using namespace std::chrono_literals;

// Under a sanitizer the allocator holds freed memory back on purpose, so
// the heap's size says nothing of what the program holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapTellsWhatIsHeld = false;
#else
constexpr bool kHeapTellsWhatIsHeld = true;
#endif
using TKind = TSourceChoice::TKind;

std::string Corpus(const std::string& log) {
  std::ifstream in(std::string(SATWATCHER_CORPUS_DIR) + "/" + log, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A TCP server on loopback, on a port of the system's choosing, which
// listens again on the same port after it stopped.
class TLoopbackServer {
 public:
  TLoopbackServer() { Listen(); }
  ~TLoopbackServer() {
    Drop();
    Stop();
  }
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  void Listen() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ASSERT_EQ(::listen(listener_, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  // No one listens any more: a connection is refused.
  void Stop() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }
  // Takes the connection the program made.
  bool Accept() {
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  bool Send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // What the program sent, as much as has come.
  std::string Received() const {
    std::string bytes(4096, '\0');
    const ssize_t got = ::recv(client_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }
  void Drop() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

  [[nodiscard]] TNetworkAddress Address() const { return {"127.0.0.1", port_}; }

 private:
  std::uint16_t port_ = 0;
  int listener_ = -1;
  int client_ = -1;
};

// The serial control on a source, set up as the window sets it up for it.
struct TControlOn {
  explicit TControlOn(std::unique_ptr<TSerialDevice> device) : Comm(std::move(device)) {}
  void SetUp() { SetUpAnyReceiverPort(Comm, 0); }

  // Reads until `count` bytes came; fails on a failure.
  std::string ReadAtLeast(std::size_t count) {
    std::string received;
    const std::string failure = FailureOf([&] {
      PumpUntil([&] {
        received += Comm.ReceivedData();
        return received.size() >= count;
      });
    });
    EXPECT_EQ(failure, "");
    return received;
  }

  TSerialControl Comm;
};

std::unique_ptr<TSerialDevice> Socket(TKind kind, const TNetworkAddress& address) {
  return std::make_unique<TSocketDevice>(kind, address);
}

TEST(TcpSource, ReadsWhatTheServerSendsAndConnectsAgainAfterADrop) {
  TLoopbackServer server;
  TControlOn on(Socket(TKind::Tcp, server.Address()));
  on.SetUp();
  EXPECT_EQ(on.Comm.Source(), "tcp " + server.Address().Text());
  EXPECT_FALSE(on.Comm.HasSpeed());
  ASSERT_TRUE(server.Accept());
  // No speed is searched for: what is sent comes as it is.
  const std::string log = Corpus("gpsd-bu353s4.nmea");
  ASSERT_TRUE(server.Send(log));
  EXPECT_TRUE(on.ReadAtLeast(log.size()) == log);
  EXPECT_EQ(on.Comm.Settings(), "4800,n,8,1");

  // The server goes: a loss, told once, then why it is still away.
  server.Drop();
  server.Stop();
  const std::string lost = ReadUntilFailure(on.Comm);
  EXPECT_EQ(lost, "Lost the receiver on the TCP server at " + server.Address().Text() +
                      ": the connection was closed at " + server.Address().Text() +
                      ". It is opened again by itself when it comes back");
  std::string away;
  ASSERT_TRUE(PumpUntil([&] {
    away = FailureOf([&] { on.Comm.ReceivedData(); });
    return away.find("Connection refused") != std::string::npos;
  }));
  EXPECT_EQ(away, "The receiver on the TCP server at " + server.Address().Text() +
                      " is still away: Connection refused");

  // Back: read again without a word.
  server.Listen();
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(server.Send("$GPGGA,back\r\n"));
  std::string again;
  ASSERT_TRUE(PumpUntil([&] {
    FailureOf([&] { again += on.Comm.ReceivedData(); });
    return again.find("$GPGGA,back\r\n") != std::string::npos;
  }));
}

TEST(TcpSource, TriesAgainLessAndLessOften) {
  const TSocketDevice device(TKind::Tcp, {"127.0.0.1", 1});
  std::vector<std::chrono::milliseconds> waits;
  for (int failed = 1; failed <= 6; ++failed) waits.push_back(device.RetryAfter(failed));
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{250ms, 500ms, 1s, 2s, 2s, 2s}));
}

// A flood is read into the control's bounded buffer, the rest dropped:
// memory stays where it was while 50 MB come at full speed.
TEST(TcpSource, AFloodIsDroppedBeyondTheBuffer) {
  TLoopbackServer server;
  TControlOn on(Socket(TKind::Tcp, server.Address()));
  on.SetUp();
  ASSERT_TRUE(server.Accept());
  const long before = ResidentOf(::getpid()).AnonKiB;
  std::atomic<bool> sent = false;
  std::thread flood([&] {
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 50 && server.Send(block); ++i) {
    }
    sent = true;
  });
  long most = before;
  std::size_t largest = 0;
  PumpUntil([&] {
    largest = std::max(largest, on.Comm.ReceivedData().size());
    most = std::max(most, ResidentOf(::getpid()).AnonKiB);
    return sent.load();
  });
  flood.join();
  EXPECT_TRUE(sent);
  EXPECT_LE(largest, static_cast<std::size_t>(on.Comm.InBufferSize()));
  if (kHeapTellsWhatIsHeld) {
    EXPECT_LT(most - before, 32 * 1024) << "KiB grown while flooded";
  }
}

// What answers is not gpsd, or is not there: the box names the address
// and what came.
struct TUnreachableRow {
  std::string Answer;
  std::string Failure;
};

class GpsdThatIsNot : public testing::TestWithParam<TUnreachableRow> {};

TEST_P(GpsdThatIsNot, IsToldAtOpenWithWhatCame) {
  TLoopbackServer server;
  std::thread answer([&] {
    if (!server.Accept()) return;
    server.Send(GetParam().Answer);
    if (GetParam().Answer.empty()) server.Drop();
  });
  TControlOn on(Socket(TKind::Gpsd, server.Address()));
  const std::string failure = FailureOf([&] { on.SetUp(); });
  answer.join();
  EXPECT_EQ(failure, "Cannot open gpsd at " + server.Address().Text() + ": " + GetParam().Failure);
  EXPECT_EQ(on.Comm.PortOpen(), VARIANT_FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GpsdThatIsNot,
    testing::Values(
        TUnreachableRow{"HTTP/1.0 400 Bad Request\r\n\r\n",
                        "what answers there is not gpsd: it sent \"HTTP/1.0 400 Bad Request\""},
        TUnreachableRow{"$GPGGA,1\r\n", "what answers there is not gpsd: it sent \"$GPGGA,1\""},
        TUnreachableRow{"{\"class\":\"ERROR\"}\n",
                        "what answers there is not gpsd: it sent \"{\"class\":\"ERROR\"}\""},
        TUnreachableRow{"<b>\x01\xff</b>\n",
                        "what answers there is not gpsd: it sent \"<b>?"
                        "?</b>\""},
        TUnreachableRow{"", "what answers there sent nothing, where gpsd greets at once"}));

TEST(NetworkSource, ThatCannotBeReachedIsToldAtOpen) {
  TLoopbackServer server;
  server.Stop();
  TControlOn refused(Socket(TKind::Tcp, server.Address()));
  EXPECT_EQ(FailureOf([&] { refused.SetUp(); }),
            "Cannot open the TCP server at " + server.Address().Text() + ": Connection refused");

  TControlOn nameless(Socket(TKind::Gpsd, {"no-such-host.invalid", 2947}));
  const std::string unresolved = FailureOf([&] { nameless.SetUp(); });
  EXPECT_TRUE(
      unresolved.starts_with("Cannot open gpsd at no-such-host.invalid:2947: the name "
                             "no-such-host.invalid "))
      << unresolved;

  // A UDP port another program holds.
  const int holder = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  socklen_t length = sizeof any;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&any), &length);
  const std::uint16_t port = ntohs(any.sin6_port);
  TControlOn taken(Socket(TKind::Udp, {"", port}));
  EXPECT_EQ(FailureOf([&] { taken.SetUp(); }),
            "Cannot open UDP port " + std::to_string(port) + ": the port " + std::to_string(port) +
                " is in use by another program (Address already in use)");
  ::close(holder);
}

TEST(UdpSource, ReadsTheDatagramsOfALogFromAnySender) {
  // A port the system has free now.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  const std::uint16_t port = ntohs(address.sin_port);

  TControlOn on(Socket(TKind::Udp, {"", port}));
  on.SetUp();
  EXPECT_EQ(on.Comm.Source(), "udp " + std::to_string(port));
  const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const std::string log = Corpus("gpsd-bu353s4.nmea");
  std::string sent;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    line += '\n';
    ::sendto(sender, line.data(), line.size(), 0, reinterpret_cast<sockaddr*>(&address),
             sizeof address);
    sent += line;
    // Paced as a receiver's burst, so that the socket's queue is no matter.
    if (sent.size() % 4096 < line.size()) std::this_thread::sleep_for(5ms);
  }
  ::close(sender);
  EXPECT_TRUE(on.ReadAtLeast(sent.size()) == sent);
}

// A capture at 9600 baud: 960 bytes a second by the clock, its end told in
// the title, and what a line would have lost between reads lost too.
TEST(ReplaySource, PlaysAtTheLineSpeedToItsEnd) {
  const std::string file = testing::TempDir() + "replay.nmea";
  const std::string log = Corpus("gpsd-ublox-8.nmea");
  std::ofstream(file, std::ios::binary) << log;
  auto clock = std::make_shared<TManualClock>();
  TReplayDevice replay(file, clock);
  replay.Open("", ParseSettings("9600,n,8,1"));
  EXPECT_EQ(replay.Source(), "重播 replay.nmea");
  std::string read;
  replay.Read(read);
  EXPECT_EQ(read, "");
  clock->Advance(500ms);
  replay.Read(read);
  EXPECT_TRUE(read == log.substr(0, 480));
  clock->Advance(250ms);
  replay.Read(read);
  EXPECT_TRUE(read == log.substr(0, 720));
  while (read.size() < log.size()) {
    clock->Advance(1s);
    replay.Read(read);
  }
  EXPECT_TRUE(read == log);
  EXPECT_EQ(replay.Source(), "重播 replay.nmea (結束)");

  // Unread for a minute: only what a line keeps waits, the newest.
  ASSERT_GT(log.size(), kReplayKept + 960);
  replay.Open("", ParseSettings("9600,n,8,1"));
  clock->Advance(60s);
  std::string late;
  replay.Read(late);
  const std::size_t due = std::min<std::size_t>(log.size(), 60 * 960);
  EXPECT_TRUE(late == log.substr(due - kReplayKept, kReplayKept)) << late.size();
}

TEST(ReplaySource, ThatDoesNotOpenNamesTheFile) {
  TSerialControl comm(std::make_unique<TReplayDevice>("no/such.nmea", SystemClock()));
  EXPECT_EQ(FailureOf([&] { SetUpPort(comm, 9600); }),
            "Cannot open the capture no/such.nmea: No such file or directory");
}

// The recording holds what the source handed over, byte for byte, also
// while nothing reads the buffer; a failed write is told once, and reading
// goes on.
TEST(Recording, HoldsEveryByteReceivedAndToldWhenAWriteFails) {
  const std::string file = testing::TempDir() + "record.nmea";
  std::ofstream(file, std::ios::binary) << "before\n";
  TLoopbackServer server;
  auto recording = std::make_shared<TRecording>();
  recording->Open(file);
  TControlOn on(std::make_unique<TRecordedDevice>(Socket(TKind::Tcp, server.Address()), recording));
  on.SetUp();
  ASSERT_TRUE(server.Accept());
  const std::string log = Corpus("gpsd-ublox-8.nmea") + std::string("\0\xff\r\n", 4);
  ASSERT_TRUE(server.Send(log));
  // More than the buffer holds comes before the first read: all recorded.
  std::this_thread::sleep_for(1500ms);
  on.ReadAtLeast(1);
  ASSERT_TRUE(PumpUntil([&] {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream held;
    held << in.rdbuf();
    return held.str() == "before\n" + log;
  }));
  EXPECT_EQ(FailureOf([&] { recording->TellFailure(); }), "");

  auto full = std::make_shared<TRecording>();
  full->Open("/dev/full");
  full->Write("$GPGGA\r\n");
  const std::string told = FailureOf([&] { full->TellFailure(); });
  EXPECT_EQ(told, "Recording to /dev/full stopped: No space left on device; reading goes on");
  EXPECT_EQ(FailureOf([&] { full->TellFailure(); }), "") << "told once it was seen";
  full->Write("more");

  TRecording unwritable;
  EXPECT_EQ(FailureOf([&] { unwritable.Open(testing::TempDir() + "no/such/folder/r.nmea"); }),
            "Cannot record to " + testing::TempDir() +
                "no/such/folder/r.nmea: No such file or directory; the receiver is read "
                "without recording");
}

}  // namespace

namespace {

// A port held by gpsd, which answers on its own port: the box says how to
// read the receiver through it. Here gpsd is a server that greets as it
// does, on its port, when this machine has that port free.
TEST(PortInUse, WhileGpsdAnswersSaysToReadItThroughGpsd) {
  TPty line;
  ASSERT_EQ(::ioctl(line.Slave(), TIOCEXCL), 0);
  const std::string alone = FailureToOpen(line.Path());
  EXPECT_NE(alone.find("is in use by another program"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("gpsd"), std::string::npos) << alone;

  const int gpsd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(gpsd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kGpsdPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(gpsd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(gpsd);
    GTEST_SKIP() << "gpsd's port is taken on this machine";
  }
  ASSERT_EQ(::listen(gpsd, 4), 0);
  std::thread greet([gpsd] {
    const int client = ::accept4(gpsd, nullptr, nullptr, SOCK_CLOEXEC);
    const std::string_view greeting = R"({"class":"VERSION","release":"3.22"})"
                                      "\n";
    ::send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
    ::close(client);
  });
  const std::string shared = FailureToOpen(line.Path());
  greet.join();
  ::close(gpsd);
  EXPECT_TRUE(shared.starts_with(alone)) << shared;
  EXPECT_TRUE(shared.ends_with("\nRead it through gpsd: satwatcher --gpsd")) << shared;
}

}  // namespace
