#include "Win32NetworkDevice.h"

// Winsock before <windows.h>, which would bring the old one.
#include <winsock2.h>
#include <ws2tcpip.h>
// These build on the two above.
#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "NetworkSource.h"
#include "WideText.h"

namespace {

// A host that answers none of its addresses within this is not reached.
constexpr DWORD kConnectMostMs = 10000;
// gpsd says who it is as soon as it takes a connection.
constexpr DWORD kGpsdAnswerMostMs = 3000;
constexpr std::size_t kGpsdAnswerMost = 4096;
// What a datagram can hold.
constexpr std::size_t kDatagramMost = 65536;

SOCKET Socket(std::uintptr_t socket) { return static_cast<SOCKET>(socket); }

// Windows' own words for the errors a source gives most, for a system that
// has none for them (Wine, for some).
constexpr std::array<std::pair<int, std::string_view>, 8> kWinsockWords{{
    {WSAEADDRINUSE,
     "Only one usage of each socket address (protocol/network address/port) is normally "
     "permitted"},
    {WSAEACCES,
     "An attempt was made to access a socket in a way forbidden by its access "
     "permissions"},
    {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it"},
    {WSAECONNRESET, "An existing connection was forcibly closed by the remote host"},
    {WSAETIMEDOUT,
     "A connection attempt failed because the connected party did not properly respond after a "
     "period of time, or established connection failed because connected host has failed to "
     "respond"},
    {WSAEHOSTUNREACH, "A socket operation was attempted to an unreachable host"},
    {WSAENETUNREACH, "A socket operation was attempted to an unreachable network"},
    {WSAHOST_NOT_FOUND, "No such host is known"},
}};

std::string Words(int error) {
  std::string words = SystemErrorText(static_cast<unsigned long>(error));
  if (!words.starts_with("system error ")) return words;
  for (const auto& [code, known] : kWinsockWords) {
    if (code == error) return std::string(known);
  }
  return words;
}

struct TAddress {
  sockaddr_storage Address{};
  int Length = 0;
  int Family = 0;
};

// A name resolved on a thread of its own, which may outlast the wait for it.
struct TResolution {
  TResolution() : Done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~TResolution() {
    if (Done != nullptr) ::CloseHandle(Done);
  }
  TResolution(const TResolution&) = delete;
  TResolution& operator=(const TResolution&) = delete;

  HANDLE Done;
  int Error = 0;
  std::vector<TAddress> Addresses;
};

// The addresses of `host` (none: every address of this machine) for
// `type` sockets at `port`. Throws EDeviceFailure naming the host when it
// has none, and when `cancel` is set first.
std::vector<TAddress> Resolve(const std::string& host, std::uint16_t port, int type,
                              HANDLE cancel) {
  auto resolution = std::make_shared<TResolution>();
  if (resolution->Done == nullptr)
    throw EDeviceFailure(host + ": " + Words(static_cast<int>(::GetLastError())));
  const std::wstring name = OwnText(host);
  const std::wstring service = std::to_wstring(port);
  std::thread([resolution, name, service, type] {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_flags = name.empty() ? AI_PASSIVE : 0;
    ADDRINFOW* found = nullptr;
    resolution->Error =
        ::GetAddrInfoW(name.empty() ? nullptr : name.c_str(), service.c_str(), &hints, &found);
    for (const ADDRINFOW* each = found; each != nullptr; each = each->ai_next) {
      TAddress address;
      address.Length = static_cast<int>(std::min(each->ai_addrlen, sizeof address.Address));
      address.Family = each->ai_family;
      std::copy_n(reinterpret_cast<const char*>(each->ai_addr), address.Length,
                  reinterpret_cast<char*>(&address.Address));
      resolution->Addresses.push_back(address);
    }
    if (found != nullptr) ::FreeAddrInfoW(found);
    ::SetEvent(resolution->Done);
  }).detach();
  const std::array<HANDLE, 2> events{resolution->Done, cancel};
  if (::WaitForMultipleObjects(2, events.data(), FALSE, INFINITE) != WAIT_OBJECT_0) {
    throw EDeviceFailure("the name " + host + " was still being looked up");
  }
  if (resolution->Error != 0 || resolution->Addresses.empty()) {
    const int error = resolution->Error != 0 ? resolution->Error : WSAHOST_NOT_FOUND;
    throw EDeviceFailure("the name " + host + " does not resolve (" + Words(error) + ")");
  }
  return resolution->Addresses;
}

void CloseSocket(std::uintptr_t& socket) {
  if (Socket(socket) == INVALID_SOCKET) return;
  ::closesocket(Socket(socket));
  socket = INVALID_SOCKET;
}

}  // namespace

TWin32NetworkDevice::TWin32NetworkDevice(TSourceChoice::TKind kind, TNetworkAddress address)
    : kind_(kind), address_(std::move(address)) {
  WSADATA data{};
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  socketEvent_ = ::WSACreateEvent();
  // Auto-reset: one Cancel cuts one wait short.
  cancelEvent_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

TWin32NetworkDevice::~TWin32NetworkDevice() {
  Close();
  if (socketEvent_ != WSA_INVALID_EVENT) ::WSACloseEvent(socketEvent_);
  if (cancelEvent_ != nullptr) ::CloseHandle(cancelEvent_);
  if (started_) ::WSACleanup();
}

std::string TWin32NetworkDevice::PortName(std::int16_t /*port*/) const { return address_.Text(); }

std::string TWin32NetworkDevice::ExampleName() const { return PortName(0); }

std::string TWin32NetworkDevice::NameForUser(const std::string& device) const { return device; }

void TWin32NetworkDevice::Open(const std::string& /*device*/, const TLineSettings& /*settings*/) {
  Close();
  if (!started_ || socketEvent_ == WSA_INVALID_EVENT || cancelEvent_ == nullptr) {
    throw EDeviceFailure("the network could not be used: " + Words(::WSAGetLastError()));
  }
  // A Cancel meant for a wait that had ended already: whoever cancels this
  // open cancels it again until it returns.
  ::ResetEvent(cancelEvent_);
  if (kind_ == TSourceChoice::TKind::Udp) {
    Bind();
    return;
  }
  Connect();
  if (kind_ == TSourceChoice::TKind::Gpsd) {
    try {
      AwaitGpsd();
    } catch (...) {
      Close();
      throw;
    }
  }
}

// Each of the host's addresses in turn, until one takes the connection.
void TWin32NetworkDevice::Connect() {
  const std::vector<TAddress> addresses =
      Resolve(address_.Host, address_.Port, SOCK_STREAM, static_cast<HANDLE>(cancelEvent_));
  int error = WSAECONNREFUSED;
  for (const TAddress& address : addresses) {
    std::uintptr_t candidate = ::socket(address.Family, SOCK_STREAM, IPPROTO_TCP);
    if (Socket(candidate) == INVALID_SOCKET) {
      error = ::WSAGetLastError();
      continue;
    }
    // Also makes the socket one that never blocks.
    ::WSAEventSelect(Socket(candidate), socketEvent_, FD_CONNECT | FD_READ | FD_CLOSE);
    if (::connect(Socket(candidate), reinterpret_cast<const sockaddr*>(&address.Address),
                  address.Length) == 0) {
      socket_ = candidate;
      readyAtOnce_ = true;
      return;
    }
    error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      error = WSAETIMEDOUT;
      const ULONGLONG end = ::GetTickCount64() + kConnectMostMs;
      for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) break;
        const std::array<HANDLE, 2> events{socketEvent_, cancelEvent_};
        const DWORD woke =
            ::WaitForMultipleObjects(2, events.data(), FALSE, static_cast<DWORD>(end - now));
        if (woke == WAIT_OBJECT_0 + 1) {
          CloseSocket(candidate);
          throw EDeviceFailure("it was still being connected to");
        }
        if (woke != WAIT_OBJECT_0) break;
        WSANETWORKEVENTS news{};
        ::WSAEnumNetworkEvents(Socket(candidate), socketEvent_, &news);
        if ((news.lNetworkEvents & FD_CONNECT) == 0) continue;
        error = news.iErrorCode[FD_CONNECT_BIT];
        // What came with the connection is there to read.
        readyAtOnce_ = (news.lNetworkEvents & (FD_READ | FD_CLOSE)) != 0;
        break;
      }
      if (error == 0) {
        socket_ = candidate;
        return;
      }
    }
    CloseSocket(candidate);
  }
  throw EDeviceFailure(Words(error));
}

void TWin32NetworkDevice::Bind() {
  std::vector<TAddress> addresses;
  if (address_.Host.empty()) {
    // IPv6 first, which takes IPv4 beside it; IPv4 alone where there is none.
    TAddress any6;
    auto& v6 = reinterpret_cast<sockaddr_in6&>(any6.Address);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = ::htons(address_.Port);
    v6.sin6_addr = in6addr_any;
    any6.Length = sizeof v6;
    any6.Family = AF_INET6;
    TAddress any4;
    auto& v4 = reinterpret_cast<sockaddr_in&>(any4.Address);
    v4.sin_family = AF_INET;
    v4.sin_port = ::htons(address_.Port);
    v4.sin_addr.s_addr = INADDR_ANY;
    any4.Length = sizeof v4;
    any4.Family = AF_INET;
    addresses = {any6, any4};
  } else {
    addresses =
        Resolve(address_.Host, address_.Port, SOCK_DGRAM, static_cast<HANDLE>(cancelEvent_));
  }
  int error = WSAEADDRNOTAVAIL;
  for (const TAddress& address : addresses) {
    std::uintptr_t candidate = ::socket(address.Family, SOCK_DGRAM, IPPROTO_UDP);
    if (Socket(candidate) == INVALID_SOCKET) {
      error = ::WSAGetLastError();
      continue;
    }
    // No other program may take the port from under this one, nor share it.
    const BOOL exclusive = TRUE;
    ::setsockopt(Socket(candidate), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (address.Family == AF_INET6 && address_.Host.empty()) {
      const DWORD v6Only = 0;
      ::setsockopt(Socket(candidate), IPPROTO_IPV6, IPV6_V6ONLY,
                   reinterpret_cast<const char*>(&v6Only), sizeof v6Only);
    }
    if (::bind(Socket(candidate), reinterpret_cast<const sockaddr*>(&address.Address),
               address.Length) == 0) {
      ::WSAEventSelect(Socket(candidate), socketEvent_, FD_READ);
      socket_ = candidate;
      readyAtOnce_ = true;
      return;
    }
    error = ::WSAGetLastError();
    CloseSocket(candidate);
    // A port in use is in use on every address.
    if (error == WSAEADDRINUSE || error == WSAEACCES) break;
  }
  throw EDeviceFailure(Words(error));
}

// gpsd's first line is its greeting; anything else is some other server.
void TWin32NetworkDevice::AwaitGpsd() {
  std::string answer;
  const ULONGLONG end = ::GetTickCount64() + kGpsdAnswerMostMs;
  std::array<char, kGpsdAnswerMost> chunk;
  std::optional<bool> gpsd;
  while (!(gpsd = IsGpsdGreeting(answer)) || (*gpsd && answer.find('\n') == std::string::npos)) {
    if (answer.size() >= kGpsdAnswerMost) break;
    const int got =
        ::recv(Socket(socket_), chunk.data(), static_cast<int>(kGpsdAnswerMost - answer.size()), 0);
    if (got > 0) {
      answer.append(chunk.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) break;
    const int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK) throw EDeviceFailure("it stopped answering: " + Words(error));
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end || !Await(std::chrono::milliseconds(end - now))) break;
  }
  if (answer.empty()) throw EDeviceFailure("it is not a gpsd: it sent nothing");
  if (IsGpsdGreeting(answer) != true) {
    throw EDeviceFailure("it is not a gpsd: it answered \"" + WhatCame(answer) + "\"");
  }
  Send(std::string(kGpsdWatch));
  // The greeting is gpsd's own; whatever came after it is its stream.
  Pass(answer, pending_);
}

void TWin32NetworkDevice::Send(const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const int put =
        ::send(Socket(socket_), text.data() + sent, static_cast<int>(text.size() - sent), 0);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    const int error = ::WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      throw EDeviceFailure("it could not be asked for its NMEA: " + Words(error));
    }
    ::Sleep(10);  // a handful of bytes on a new connection: at once, in practice
  }
}

bool TWin32NetworkDevice::Await(std::chrono::milliseconds most) {
  if (std::exchange(readyAtOnce_, false)) return true;
  const std::array<HANDLE, 2> events{socketEvent_, cancelEvent_};
  const auto wait = static_cast<DWORD>(std::clamp<std::int64_t>(most.count(), 0, INFINITE - 1));
  if (::WaitForMultipleObjects(2, events.data(), FALSE, wait) != WAIT_OBJECT_0) return false;
  // Resets the event; the next recv asks the socket to tell again.
  WSANETWORKEVENTS news{};
  ::WSAEnumNetworkEvents(Socket(socket_), socketEvent_, &news);
  return true;
}

void TWin32NetworkDevice::Reopen(const TLineSettings& settings) { Open({}, settings); }

void TWin32NetworkDevice::WaitForLine(std::chrono::milliseconds most) {
  if (Socket(socket_) == INVALID_SOCKET || !pending_.empty()) return;
  Await(most);
}

void TWin32NetworkDevice::Cancel() {
  if (cancelEvent_ != nullptr) ::SetEvent(cancelEvent_);
}

// A network source has no line to set.
void TWin32NetworkDevice::Apply(const TLineSettings& /*settings*/,
                                const TLineSettings& /*previous*/) {}

void TWin32NetworkDevice::Pass(std::string_view bytes, std::string& into) {
  if (kind_ == TSourceChoice::TKind::Gpsd) {
    gpsd_.Take(bytes, into);
  } else {
    into.append(bytes);
  }
}

std::optional<std::string> TWin32NetworkDevice::Read(std::string& into) {
  if (Socket(socket_) == INVALID_SOCKET) return std::nullopt;
  into += std::exchange(pending_, {});
  std::vector<char> chunk(kDatagramMost);
  std::size_t taken = 0;
  while (taken < kReadMost) {
    const int size = static_cast<int>(std::min(chunk.size(), kReadMost - taken));
    const int got = kind_ == TSourceChoice::TKind::Udp
                        ? ::recvfrom(Socket(socket_), chunk.data(), size, 0, nullptr, nullptr)
                        : ::recv(Socket(socket_), chunk.data(), size, 0);
    if (got > 0) {
      Pass(std::string_view(chunk.data(), static_cast<std::size_t>(got)), into);
      taken += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) {
      if (kind_ != TSourceChoice::TKind::Udp) return std::string("the connection was closed");
      continue;  // an empty datagram
    }
    const int error = ::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) break;
    if (kind_ == TSourceChoice::TKind::Udp) {
      // A datagram cut to what fits is taken as far as it goes; a port that
      // refused something earlier says so here, and reading goes on.
      if (error == WSAEMSGSIZE) {
        Pass(std::string_view(chunk.data(), static_cast<std::size_t>(size)), into);
        taken += static_cast<std::size_t>(size);
        continue;
      }
      if (error == WSAECONNRESET) continue;
    }
    return "the connection failed: " + Words(error);
  }
  return std::nullopt;
}

// Nothing on a connection is stale: all of it came after it was made.
void TWin32NetworkDevice::Discard() {}

void TWin32NetworkDevice::Close() {
  CloseSocket(socket_);
  pending_.clear();
  readyAtOnce_ = false;
  gpsd_ = {};
}

std::string TWin32NetworkDevice::NotReopened() const { return {}; }

std::string TWin32NetworkDevice::Source() const { return NetworkSourceName(kind_, address_); }

std::string TWin32NetworkDevice::Label() const { return NetworkSourceLabel(kind_, address_); }

std::chrono::milliseconds TWin32NetworkDevice::RetryAfter(int failed) const {
  return NetworkRetryAfter(failed);
}
