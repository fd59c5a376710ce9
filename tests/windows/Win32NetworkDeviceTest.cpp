// The network sources on Winsock over real loopback sockets, with the test
// as the far end: a TCP server, a gpsd that says what gpsd says, a sender of
// datagrams. What the device hands over, its words for a source that cannot
// be had, a connection that drops and comes back, a wait cut short; and
// files opened by a name outside the ANSI code page.

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
// These build on the two above.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NamedFile.h"
#include "RowName.h"
#include "SerialControl.h"
#include "WideText.h"
#include "Win32NetworkDevice.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Open and Reopen take line settings from their caller, but a network source has no speed, so this
// one set serves all the tests here.
const TLineSettings kAny = ParseSettings("9600,n,8,1");

// Holds Winsock for as long as the object lives. Windows counts the startups of a process, so the
// one cleanup here balances the one startup.
class TWinsock {
 public:
  TWinsock() {
    WSADATA data{};
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~TWinsock() { ::WSACleanup(); }
  TWinsock(const TWinsock&) = delete;
  TWinsock& operator=(const TWinsock&) = delete;
};

// Owns one socket handle and closes it at the end. INVALID_SOCKET stands for holding nothing.
// Copying is deleted so that two objects never close the same handle, while moving lets sockets
// sit in a growing vector and be returned from a call.
class TSocket {
 public:
  explicit TSocket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
  ~TSocket() { Reset(); }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  TSocket(TSocket&& other) noexcept : socket_(other.socket_) { other.socket_ = INVALID_SOCKET; }
  // Closes the socket held so far, then swaps, which leaves the other object with INVALID_SOCKET
  // and nothing to close.
  TSocket& operator=(TSocket&& other) noexcept {
    Reset();
    std::swap(socket_, other.socket_);
    return *this;
  }
  void Reset() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  // Lends the handle; this object still closes it.
  [[nodiscard]] SOCKET Get() const { return socket_; }

 private:
  SOCKET socket_;
};

// Port 0 asks the system for a free port at bind time, and PortOf then tells which one it gave.
// Port and address go in network byte order.
sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(port);
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  return address;
}

// The port a bound socket really has, needed after binding to port 0. The storage is large enough
// for both address families.
std::uint16_t PortOf(SOCKET socket) {
  sockaddr_storage address{};
  int length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  // The port sits at the same place in sockaddr_in and sockaddr_in6, so this reads an IPv6
  // socket's port as well.
  return ::ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

// A TCP server on loopback at a port of the system's choosing, one client at
// a time.
class TServer {
 public:
  // Binds and listens at once but fails no test itself: a machine without IPv6 leaves Listening()
  // false, and the caller decides whether that is a failure or a skip.
  explicit TServer(std::uint16_t port = 0, bool v6 = false)
      : listener_(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    const BOOL reuse = TRUE;
    ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                 sizeof reuse);
    int bound = SOCKET_ERROR;
    if (v6) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = ::htons(port);
      address.sin6_addr = in6addr_loopback;
      bound = ::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
      const sockaddr_in address = Loopback(port);
      bound = ::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // The backlog lets the system finish a client's handshake before Accept is called. That is why
    // a test can call the device's Open and then Accept on one thread.
    listening_ = bound == 0 && ::listen(listener_.Get(), 4) == 0;
    port_ = PortOf(listener_.Get());
  }

  [[nodiscard]] bool Listening() const { return listening_; }
  [[nodiscard]] std::uint16_t Port() const { return port_; }

  // The client that connected, within a few seconds.
  bool Accept() {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_.Get(), &ready);
    timeval most{5, 0};
    // Winsock ignores the first argument. No client within 5 seconds gives 0 and so false, where a
    // plain accept would hang the test.
    if (::select(0, &ready, nullptr, nullptr, &most) != 1) return false;
    // The assignment closes the client accepted before, so at most one connection is held.
    client_ = TSocket(::accept(listener_.Get(), nullptr, nullptr));
    return client_.Get() != INVALID_SOCKET;
  }

  // send may take fewer bytes than it is given, so the loop goes on from where it stopped. It
  // blocks while the far end does not read, so a text larger than the socket buffers needs a
  // thread of its own.
  void Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const int put =
          ::send(client_.Get(), bytes.data() + sent,
                 static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20)), 0);
      ASSERT_GT(put, 0) << ::WSAGetLastError();
      sent += static_cast<std::size_t>(put);
    }
  }

  // What the client sent, up to a line's end, within a few seconds.
  std::string ReceivedLine() {
    // Reads a byte at a time so that nothing after the line's end is taken from the socket. On a
    // timeout or a closed connection, the part received so far is returned, without its '\n'.
    std::string line;
    char c = 0;
    DWORD most = 5000;
    ::setsockopt(client_.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&most),
                 sizeof most);
    while (::recv(client_.Get(), &c, 1, 0) == 1) {
      line += c;
      if (c == '\n') break;
    }
    return line;
  }

  // Closes the connection but leaves the listener, so the device can connect to the same port
  // again.
  void Drop() { client_.Reset(); }
  void Stop() {
    client_.Reset();
    listener_.Reset();
  }

 private:
  TSocket listener_;
  TSocket client_;
  std::uint16_t port_ = 0;
  bool listening_ = false;
};

// What the device hands over until `size` bytes came, or a few seconds
// passed, or the line went away (then `loss` says why).
std::string ReadSome(TSerialDevice& device, std::size_t size,
                     std::optional<std::string>* loss = nullptr) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + seconds(5);
  // The result can be longer than `size`, as a Read hands over what has come, not what is still
  // wanted. Comparing the whole result therefore also catches surplus bytes in the last piece.
  while (got.size() < size && std::chrono::steady_clock::now() < end) {
    device.WaitForLine(milliseconds(200));
    // Read adds to the end of `got` and can bring the last bytes together with the loss, so the
    // text is kept when the loop breaks.
    const std::optional<std::string> lost = device.Read(got);
    if (lost) {
      if (loss != nullptr) *loss = lost;
      break;
    }
  }
  return got;
}

template <typename F>
std::string FailureOf(F open) {
  try {
    open();
  } catch (const EDeviceFailure& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

// The fixture's member outlives the locals of a test body, so devices and sockets are closed
// before Winsock is let go.
class NetworkDevice : public testing::Test {
 protected:
  TWinsock winsock_;
};

// --- TCP ----------------------------------------------------------------------

TEST_F(NetworkDevice, TcpHandsOverWhatCameInOrderAndTellsADropThenConnectsAgain) {
  TServer server;
  ASSERT_TRUE(server.Listening());
  TWin32NetworkDevice device(TSourceChoice::TKind::Tcp, {"127.0.0.1", server.Port()});
  // The port number passed in does not show in the name: a network source is named by its address.
  EXPECT_EQ(device.PortName(4), "127.0.0.1:" + std::to_string(server.Port()));
  // The name given here is no address at all, yet the server is reached: the device goes by the
  // address from its constructor.
  device.Open("ignored", kAny);
  ASSERT_TRUE(server.Accept());

  const std::string first = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
  // The length is spelled out because the text starts with a NUL, which would otherwise end it at
  // once: 2 bytes, 18 characters and the line's end make 22.
  const std::string second = std::string("\0\xff binary, then text\r\n", 22);
  server.Send(first);
  server.Send(second);
  EXPECT_EQ(ReadSome(device, first.size() + second.size()), first + second);

  // What came before the drop is handed over first; then the loss.
  server.Send("$GPRMC,tail");
  server.Drop();
  std::optional<std::string> loss;
  // 1000 bytes never come, so ReadSome ends on the loss. The tail has no line end and must still
  // be handed over.
  EXPECT_EQ(ReadSome(device, 1000, &loss), "$GPRMC,tail");
  ASSERT_TRUE(loss.has_value());
  EXPECT_EQ(*loss, "the connection was closed");
  device.Close();

  // The server back: the device reads again once it is opened again.
  device.Reopen(kAny);
  // Drop left the listener open, so this is a second connection at the same port, taken in place
  // of the first.
  ASSERT_TRUE(server.Accept());
  server.Send("again\r\n");
  EXPECT_EQ(ReadSome(device, 7), "again\r\n");
}

TEST_F(NetworkDevice, AFloodIsHandedOverABoundedPieceAtATime) {
  TServer server;
  TWin32NetworkDevice device(TSourceChoice::TKind::Tcp, {"127.0.0.1", server.Port()});
  device.Open({}, kAny);
  ASSERT_TRUE(server.Accept());
  // Three times the most one Read may hand over, so at least three reads are needed to take it
  // all.
  const std::string flood(3 * TWin32NetworkDevice::kReadMost, 'x');
  // Sent from a second thread, since the send can block until the loop below has read enough to
  // make room.
  std::thread sender([&] { server.Send(flood); });
  std::size_t total = 0;
  const auto end = std::chrono::steady_clock::now() + seconds(20);
  while (total < flood.size() && std::chrono::steady_clock::now() < end) {
    device.WaitForLine(milliseconds(200));
    // A fresh string each time round: Read appends, so its size is what this one call handed over.
    std::string piece;
    ASSERT_FALSE(device.Read(piece).has_value());
    EXPECT_LE(piece.size(), TWin32NetworkDevice::kReadMost);
    total += piece.size();
  }
  sender.join();
  EXPECT_EQ(total, flood.size());
}

TEST_F(NetworkDevice, AnIpv6AddressIsNamedInBrackets) {
  // Port 0 again, on the IPv6 loopback. The brackets in the name keep the address's own colons
  // apart from the one before the port.
  TServer server(0, true);
  if (!server.Listening()) GTEST_SKIP() << "no IPv6 loopback here";
  TWin32NetworkDevice device(TSourceChoice::TKind::Tcp, {"::1", server.Port()});
  EXPECT_EQ(device.PortName(4), "[::1]:" + std::to_string(server.Port()));
  device.Open({}, kAny);
  ASSERT_TRUE(server.Accept());
  server.Send("v6\n");
  EXPECT_EQ(ReadSome(device, 3), "v6\n");
}

TEST_F(NetworkDevice, CancelCutsAWaitShort) {
  TServer server;
  TWin32NetworkDevice device(TSourceChoice::TKind::Tcp, {"127.0.0.1", server.Port()});
  device.Open({}, kAny);
  ASSERT_TRUE(server.Accept());
  std::string nothing;
  device.Read(nothing);
  const auto start = std::chrono::steady_clock::now();
  std::thread canceller([&] {
    std::this_thread::sleep_for(milliseconds(100));
    device.Cancel();
  });
  // The server sends nothing, so the wait would last its full 30 seconds. Cancel comes from the
  // other thread after about 100 ms; the limit of 15 seconds leaves room for a slow machine and
  // still tells the two apart.
  device.WaitForLine(seconds(30));
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(15));
}

// --- gpsd ---------------------------------------------------------------------

constexpr const char* kVersion =
    R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})"
    "\r\n";

// gpsd's stream, cut where it is sent: JSON lines and the receiver's.
struct TGpsdRow {
  std::string Name;
  // Each piece is one Send, so the borders between pieces are where the stream is cut.
  std::vector<std::string> Pieces;
  // The exact bytes the device must hand over once the JSON is taken out.
  std::string Nmea;
};

class GpsdStream : public NetworkDevice, public testing::WithParamInterface<TGpsdRow> {};

TEST_P(GpsdStream, AsksForNmeaAndHandsOverTheReceiversLinesAlone) {
  TServer server;
  TWin32NetworkDevice device(TSourceChoice::TKind::Gpsd, {"127.0.0.1", server.Port()});
  // The far end needs its own thread here: Open reads gpsd's greeting before it returns, so
  // accepting afterwards on this thread would be too late.
  std::thread gpsd([&] {
    if (!server.Accept()) return;
    server.Send(kVersion);
  });
  device.Open({}, kAny);
  gpsd.join();
  // The join above comes first, so the thread is done with the server before this thread uses it.
  EXPECT_EQ(server.ReceivedLine(), "?WATCH={\"enable\":true,\"nmea\":true}\n");
  for (const std::string& piece : GetParam().Pieces) {
    server.Send(piece);
    // The pause gives the device's side a chance to get the pieces apart; sent back to back, TCP
    // may join them and the cut would be lost.
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_EQ(ReadSome(device, GetParam().Nmea.size()), GetParam().Nmea);
  std::string after;
  // ReadSome stops as soon as the expected size is there. One more read shows whether JSON behind
  // the last sentence, as in the row with the brace, leaks through.
  device.Read(after);
  EXPECT_EQ(after, "");
}

const std::string kGga = "$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n";
const std::string kDevices =
    R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/pts/3"}]})"
    "\r\n";
const std::string kWatch = R"({"class":"WATCH","enable":true,"nmea":true})"
                           "\r\n";

// The cuts fall inside a line: the first 9 characters of kDevices are {"class": and the first 20
// of kGga end within the latitude, at "250". The device must remember across reads which kind of
// line it is in. In the last row 200000 characters pass before the JSON line ends, and the
// sentence after it must still come out whole.
INSTANTIATE_TEST_SUITE_P(
    Cuts, GpsdStream,
    testing::Values(
        TGpsdRow{"whole lines", {kDevices + kWatch + kGga + kGga}, kGga + kGga},
        TGpsdRow{"cut inside JSON", {kDevices.substr(0, 9), kDevices.substr(9) + kGga}, kGga},
        TGpsdRow{"cut inside NMEA, JSON after",
                 {kGga.substr(0, 20), kGga.substr(20) + kWatch, kGga},
                 kGga + kGga},
        TGpsdRow{"a brace inside a sentence is text",
                 {"$GPTXT,01,01,02,{x}*00\r\n" + kWatch},
                 "$GPTXT,01,01,02,{x}*00\r\n"},
        TGpsdRow{
            "an endless JSON line drops",
            {"{\"class\":\"ERROR\",\"message\":\"" + std::string(200000, 'z'), "\"}\r\n" + kGga},
            kGga}),
    [](const auto& info) { return RowName(info.index, info.param.Name); });

// --- What cannot be had at start-up -------------------------------------------

struct TUnreachableRow {
  std::string Name;
  TSourceChoice::TKind Kind;
  std::string Host;
  // The far end set up for the row; returns the port to name.
  std::uint16_t (*Make)(std::vector<TSocket>& held, std::thread& peer);
  // What the words start with; "PORT" is the port.
  std::string Named;
  // The system's reason follows.
  bool Reason = true;
};

// Listens for a moment to be given a port, then closes it, so a connection there finds no
// listener.
std::uint16_t ClosedPort(std::vector<TSocket>& /*held*/, std::thread& /*peer*/) {
  TServer gone;
  const std::uint16_t port = gone.Port();
  gone.Stop();
  return port;
}

// The socket goes into `held`, which lives in the test body, so the port stays taken while the
// device tries it.
std::uint16_t TakenUdpPort(std::vector<TSocket>& held, std::thread& /*peer*/) {
  held.emplace_back(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  const sockaddr_in address = Loopback(0);
  EXPECT_EQ(::bind(held.back().Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
  return PortOf(held.back().Get());
}

// A server that speaks first, as gpsd does, but with HTTP. `held` keeps the listener; the thread
// works with a copy of its handle, and the test joins it before `held` is destroyed.
std::uint16_t NotGpsd(std::vector<TSocket>& held, std::thread& peer) {
  held.emplace_back(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  const SOCKET listener = held.back().Get();
  const sockaddr_in address = Loopback(0);
  EXPECT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::listen(listener, 1);
  peer = std::thread([listener] {
    const SOCKET client = ::accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    // More than one line, with an escape character at the end: the expected words quote the first
    // line alone, so neither the rest nor the control character may reach the user. The size less
    // 1 leaves out the closing NUL.
    const char answer[] = "HTTP/1.0 400 Bad Request\r\n\r\n<html>\x1b[31m";
    ::send(client, answer, sizeof answer - 1, 0);
    ::Sleep(500);
    ::closesocket(client);
  });
  return PortOf(listener);
}

class Unreachable : public NetworkDevice, public testing::WithParamInterface<TUnreachableRow> {};

// As the box at start-up says it: the source, then why, in the system's words.
TEST_P(Unreachable, IsToldNamingWhatFailedAndWhyInTheSystemsWords) {
  std::vector<TSocket> held;
  std::thread peer;
  const std::uint16_t port = GetParam().Make(held, peer);
  // Goes through the control and not the device alone, so the text checked is the one the program
  // gets as an EOleException.
  TSerialControl comm(std::make_unique<TWin32NetworkDevice>(
      GetParam().Kind, TNetworkAddress{GetParam().Host, port}));
  std::string why;
  try {
    comm.SetPortOpen(VARIANT_TRUE);
    ADD_FAILURE() << "it opened";
  } catch (const EOleException& e) {
    why = e.what();
  }
  if (peer.joinable()) peer.join();
  std::string named = GetParam().Named;
  // The search minds case: in "Cannot open UDP port PORT: " it passes over "port" and replaces the
  // capitals, giving for example "Cannot open UDP port 50123: ".
  if (const std::size_t at = named.find("PORT"); at != std::string::npos) {
    named.replace(at, 4, std::to_string(port));
  }
  EXPECT_EQ(why.substr(0, named.size()), named) << why;
  // With a reason, its wording depends on the system, so only its presence is checked. Without
  // one, the whole text must match.
  if (GetParam().Reason) {
    EXPECT_GT(why.size(), named.size()) << "the reason follows";
  } else {
    EXPECT_EQ(why, named);
  }
  // The length check alone would also pass a generic "system error" in place of a real reason.
  EXPECT_EQ(why.find("system error"), std::string::npos) << why;
  // A failed open must leave the control closed.
  EXPECT_EQ(comm.PortOpen(), VARIANT_FALSE);
}

// Names under .invalid are reserved never to resolve, so that row does not depend on the network
// it runs in; its port is just a number to show in the message.
INSTANTIATE_TEST_SUITE_P(
    Sources, Unreachable,
    testing::Values(
        TUnreachableRow{"connection refused", TSourceChoice::TKind::Tcp, "127.0.0.1", ClosedPort,
                        "Cannot open the TCP server at 127.0.0.1:PORT: "},
        TUnreachableRow{"gpsd refused", TSourceChoice::TKind::Gpsd, "127.0.0.1", ClosedPort,
                        "Cannot open gpsd at 127.0.0.1:PORT: "},
        TUnreachableRow{"a name that does not resolve", TSourceChoice::TKind::Tcp,
                        "no-such-receiver.invalid", ClosedPort,
                        "Cannot open the TCP server at no-such-receiver.invalid:PORT: the name "
                        "no-such-receiver.invalid does not resolve ("},
        TUnreachableRow{"a UDP port in use", TSourceChoice::TKind::Udp, "", TakenUdpPort,
                        "Cannot open UDP port PORT: "},
        TUnreachableRow{"a UDP port in use on one address", TSourceChoice::TKind::Udp, "127.0.0.1",
                        TakenUdpPort, "Cannot open UDP port 127.0.0.1:PORT: "},
        TUnreachableRow{"not a gpsd", TSourceChoice::TKind::Gpsd, "127.0.0.1", NotGpsd,
                        "Cannot open gpsd at 127.0.0.1:PORT: it is not a gpsd: it answered "
                        "\"HTTP/1.0 400 Bad Request\"",
                        false}),
    [](const auto& info) { return RowName(info.index, info.param.Name); });

TEST_F(NetworkDevice, NamesItsSourceForTheTitleAndTakesNoSpeed) {
  const TWin32NetworkDevice gpsd(TSourceChoice::TKind::Gpsd, {"localhost", 2947});
  const TWin32NetworkDevice tcp(TSourceChoice::TKind::Tcp, {"::1", 5017});
  const TWin32NetworkDevice udp(TSourceChoice::TKind::Udp, {"", 10110});
  EXPECT_EQ(gpsd.Source(), "gpsd localhost:2947");
  EXPECT_EQ(tcp.Source(), "tcp [::1]:5017");
  EXPECT_EQ(udp.Source(), "udp 10110");
  for (const TSerialDevice* device :
       {static_cast<const TSerialDevice*>(&gpsd), static_cast<const TSerialDevice*>(&tcp),
        static_cast<const TSerialDevice*>(&udp)}) {
    EXPECT_FALSE(device->HasSpeed());
  }
  // Backing off: a few times a second at first, then every 2 s.
  std::vector<std::chrono::milliseconds::rep> retries;
  // The wait doubles from 250 ms to 2000 ms at the fourth failure; going on to the seventh shows
  // that it stays there.
  for (int failed = 1; failed <= 7; ++failed) retries.push_back(tcp.RetryAfter(failed).count());
  EXPECT_EQ(retries,
            (std::vector<std::chrono::milliseconds::rep>{250, 500, 1000, 2000, 2000, 2000, 2000}));
}

// --- UDP ----------------------------------------------------------------------

class UdpSource : public NetworkDevice, public testing::WithParamInterface<std::string> {};

TEST_P(UdpSource, TakesEachDatagramAsText) {
  // A free port: the system's choice, let go of.
  std::uint16_t port = 0;
  {
    // The probe closes at the end of this block, before the device binds the same port.
    const TSocket probe(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    const sockaddr_in address = Loopback(0);
    ASSERT_EQ(::bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    port = PortOf(probe.Get());
  }
  TWin32NetworkDevice device(TSourceChoice::TKind::Udp, {GetParam(), port});
  // Without a host the name is the port alone; with one it is host and port.
  EXPECT_EQ(device.PortName(4),
            GetParam().empty() ? std::to_string(port) : GetParam() + ":" + std::to_string(port));
  // Opened before anything is sent: a datagram to a port that nobody has bound is lost, and UDP
  // does not send it again.
  device.Open({}, kAny);
  const TSocket sender(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  const sockaddr_in to = Loopback(port);
  // The empty datagram must add nothing and must not pass for a closed connection, which is what a
  // read of 0 bytes means on TCP. The third has no line end and gets none added, and the 9000
  // bytes must arrive uncut.
  const std::vector<std::string> datagrams{kGga, "", "$GPRMC,no end", std::string(9000, 'q')};
  std::string all;
  for (const std::string& datagram : datagrams) {
    ::sendto(sender.Get(), datagram.data(), static_cast<int>(datagram.size()), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    all += datagram;
  }
  EXPECT_EQ(ReadSome(device, all.size()), all);
}

INSTANTIATE_TEST_SUITE_P(Addresses, UdpSource, testing::Values("", "127.0.0.1"),
                         [](const auto& info) { return RowName(info.index, info.param); });

// --- Files by name ------------------------------------------------------------

TEST(NamedFile, OpensANameOutsideTheAnsiCodePage) {
  wchar_t folder[MAX_PATH];
  ::GetTempPathW(MAX_PATH, folder);
  // Chinese and Greek: outside any one ANSI code page.
  const std::wstring wide = std::wstring(folder) + L"\u8a18\u9304-\u03b1.nmea";
  // OpenNamedFile takes its name as UTF-8, so the same file is known here by two spellings: this
  // one to open it, the wide one to delete it through Windows.
  const std::string utf8 = Utf8Text(wide);
  ::DeleteFileW(wide.c_str());
  // Opened afresh for each line, so the second shows that "ab" adds to the file by that name;
  // binary mode keeps "\r\n" as written.
  for (const char* line : {"$GPGGA,1\r\n", "$GPRMC,2\r\n"}) {
    std::FILE* file = OpenNamedFile(utf8, "ab");
    ASSERT_NE(file, nullptr);
    std::fputs(line, file);
    std::fclose(file);
  }
  std::FILE* file = OpenNamedFile(utf8, "rb");
  ASSERT_NE(file, nullptr) << "no file by that name";
  char read[64] = {};
  const std::size_t got = std::fread(read, 1, sizeof read, file);
  std::fclose(file);
  EXPECT_EQ(std::string(read, got), "$GPGGA,1\r\n$GPRMC,2\r\n");
  // Deleting by the wide name succeeds only if the file was created under exactly that name, not
  // under one squeezed through the ANSI code page.
  EXPECT_TRUE(::DeleteFileW(wide.c_str())) << "the file has its wide name";
  // With the file gone, opening it for reading gives null and creates nothing.
  EXPECT_EQ(OpenNamedFile(utf8, "rb"), nullptr);
}

}  // namespace
