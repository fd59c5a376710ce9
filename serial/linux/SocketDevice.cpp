/*
 * Reads a TCP server, gpsd or a UDP port through one non-blocking socket. Open resolves the host
 * on a detached thread, then keeps the first address that connects or binds; for gpsd it also
 * checks the greeting and sends the watch request. Read then empties the socket without waiting,
 * and a lost connection is returned as its reason, with the socket closed until Reopen goes
 * through Open again. The waits made while opening or waiting for data also watch one eventfd,
 * which Cancel writes. Failures to open are thrown as EDeviceFailure.
 */
#include "SocketDevice.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "NetworkSource.h"

namespace {

using namespace std::chrono_literals;

// What one read takes at most, the rest at the next: a peer on the network
// may send far faster than any line, and what the control's buffer has no
// room for is dropped as soon as it is taken.
constexpr std::size_t kMostPerRead = 4 * 1024 * 1024;
// How long the name server, the peer and gpsd's greeting are waited for.
constexpr std::chrono::milliseconds kResolveFor = 5s;
constexpr std::chrono::milliseconds kConnectFor = 5s;
constexpr std::chrono::milliseconds kGreetingFor = 3s;

std::string Why(int error) { return std::strerror(error); }

// One address of a host, as the system takes it.
struct TEndpoint {
  sockaddr_storage Address{};
  socklen_t Length = 0;
  int Family = 0;
};

// A resolution on a thread of its own, which it may outlive: what it finds
// is left here, and dropped with it.
struct TResolution {
  // Held for every access to the fields below once the thread runs, since the waiter may look
  // while the thread writes.
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  int Error = 0;
  std::vector<TEndpoint> Endpoints;
};

// The addresses of `address`, or why there are none, waited for at most
// kResolveFor, or until `wake` is written.
std::vector<TEndpoint> Resolve(const TNetworkAddress& address, int socketType, int wake) {
  // Shared by both sides: a waiter that gives up leaves the thread valid memory to write to, and
  // the last holder frees it.
  auto resolution = std::make_shared<TResolution>();
  // The thread gets copies of host and port, as `address` may be gone before getaddrinfo returns.
  const std::string host = address.Host;
  const std::string port = std::to_string(address.Port);
  std::thread([resolution, host, port, socketType] {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    // With no host, AI_PASSIVE and a null node give the wildcard addresses, which suit a bind to
    // every interface. AI_NUMERICSERV holds because the port is always digits.
    hints.ai_flags = AI_NUMERICSERV | (host.empty() ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    const int error =
        ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    std::vector<TEndpoint> endpoints;
    for (const addrinfo* each = error == 0 ? found : nullptr; each != nullptr;
         each = each->ai_next) {
      TEndpoint endpoint;
      std::memcpy(&endpoint.Address, each->ai_addr,
                  std::min<std::size_t>(each->ai_addrlen, sizeof endpoint.Address));
      endpoint.Length = each->ai_addrlen;
      endpoint.Family = each->ai_family;
      // A passive lookup lists IPv6 second on most systems; bound first, it
      // takes IPv4 too.
      if (host.empty() && each->ai_family == AF_INET6) {
        endpoints.insert(endpoints.begin(), endpoint);
      } else {
        endpoints.push_back(endpoint);
      }
    }
    if (found != nullptr) ::freeaddrinfo(found);
    // The list is built before the lock is taken, so the waiter is held up only for the handover.
    const std::lock_guard held(resolution->Lock);
    resolution->Error = error;
    resolution->Endpoints = std::move(endpoints);
    resolution->Finished = true;
    resolution->Done.notify_all();
  }).detach();

  // Waited for in short steps, so that a Cancel is seen.
  std::unique_lock held(resolution->Lock);
  const auto until = std::chrono::steady_clock::now() + kResolveFor;
  // Finished is tested again after each step, since wait_for also returns on a timeout or
  // spuriously.
  while (!resolution->Finished && std::chrono::steady_clock::now() < until) {
    resolution->Done.wait_for(held, 50ms);
    pollfd woken{wake, POLLIN, 0};
    // The poll only looks: the count stays in the eventfd until the next Open drains it.
    if (wake >= 0 && ::poll(&woken, 1, 0) > 0) throw EDeviceFailure("stopped");
  }
  if (!resolution->Finished) {
    throw EDeviceFailure("the name " + host + " did not resolve within " +
                         std::to_string(kResolveFor.count() / 1000) + " seconds");
  }
  if (resolution->Error != 0) {
    const int error = resolution->Error;
    // These codes concern the name itself, so the message gives the host; other errors stand
    // alone.
    if (error == EAI_NONAME || error == EAI_NODATA || error == EAI_AGAIN || error == EAI_FAIL) {
      throw EDeviceFailure("the name " + host + " does not resolve (" + ::gai_strerror(error) +
                           ")");
    }
    throw EDeviceFailure(::gai_strerror(error));
  }
  if (resolution->Endpoints.empty()) throw EDeviceFailure("the name " + host + " has no address");
  return resolution->Endpoints;
}

// One read sets an eventfd's count back to zero and the next fails with EAGAIN, which ends the
// loop; the descriptor must be non-blocking for that. A negative one is skipped.
void Drain(int fd) {
  std::uint64_t count = 0;
  while (fd >= 0 && ::read(fd, &count, sizeof count) > 0) {
  }
}

}  // namespace

TSocketDevice::TSocketDevice(TSourceChoice::TKind kind, TNetworkAddress address)
    : kind_(kind), address_(std::move(address)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TSocketDevice::~TSocketDevice() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

void TSocketDevice::Open(const std::string& /*device*/, const TLineSettings& /*settings*/) {
  // A Cancel left over from before would otherwise end the first wait of this attempt.
  Drain(wake_);
  if (kind_ == TSourceChoice::TKind::Udp) {
    Bind();
  } else {
    Connect();
  }
}

// Open ignores the device name, so an empty one does.
void TSocketDevice::Reopen(const TLineSettings& settings) { Open({}, settings); }

// The answer is for `fd` alone: a Cancel while it is quiet gives false. The wake is drained, so
// that it does not end the following wait as well. Errors and hang-ups on `fd` count as ready, and
// the call made next on the socket meets them.
bool TSocketDevice::WaitFor(int fd, short events, std::chrono::milliseconds most) {
  std::array<pollfd, 2> fds{{{fd, events, 0}, {wake_, POLLIN, 0}}};
  int ready = 0;
  do {
    ready = ::poll(fds.data(), wake_ >= 0 ? 2 : 1, static_cast<int>(most.count()));
  } while (ready < 0 && errno == EINTR);
  if (fds[1].revents != 0) Drain(wake_);
  return ready > 0 && fds[0].revents != 0;
}

void TSocketDevice::Connect() {
  Close();
  const std::vector<TEndpoint> endpoints = Resolve(address_, SOCK_STREAM, wake_);
  std::string why;
  for (const TEndpoint& endpoint : endpoints) {
    const int fd = ::socket(endpoint.Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      why = Why(errno);
      continue;
    }
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&endpoint.Address), endpoint.Length) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        // Stands as the reason if the wait ends with the socket not ready. Readiness alone does
        // not mean connected, so SO_ERROR then replaces it with 0 or the real error. The limit is
        // per address: two that never answer take about 10 seconds.
        error = ETIMEDOUT;
        if (WaitFor(fd, POLLOUT, kConnectFor)) {
          socklen_t length = sizeof error;
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        }
      }
    }
    if (error == 0) {
      socket_ = fd;
      break;
    }
    ::close(fd);
    why = Why(error);
  }
  // Resolve never returns an empty list, so `why` holds the reason of the last address tried.
  if (socket_ < 0) throw EDeviceFailure(why);
  // Nothing left from an earlier connection may run into the new one.
  gpsd_ = TGpsdStream();
  pending_.clear();
  if (kind_ == TSourceChoice::TKind::Gpsd) Greet();
}

void TSocketDevice::Greet() {
  std::string first;
  std::optional<bool> gpsd;
  const auto until = std::chrono::steady_clock::now() + kGreetingFor;
  // Tests whether there is an answer yet, not what it is: an empty optional means more bytes are
  // needed, and false ends the loop too.
  while (!(gpsd = IsGpsdGreeting(first))) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitFor(socket_, POLLIN, left)) break;
    std::array<char, 4096> chunk{};
    const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), 0);
    if (got <= 0) break;
    first.append(chunk.data(), static_cast<std::size_t>(got));
  }
  if (!gpsd || !*gpsd) {
    Close();
    throw EDeviceFailure(
        first.empty() ? "what answers there sent nothing, where gpsd greets at once"
                      : "what answers there is not gpsd: it sent \"" + WhatCame(first) + "\"");
  }
  // Asked for the receiver's sentences as they come.
  const std::string_view watch = kGpsdWatch;
  // MSG_NOSIGNAL makes a peer that has already closed an EPIPE error here instead of a SIGPIPE,
  // which by default ends the process.
  if (::send(socket_, watch.data(), watch.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(watch.size())) {
    const int error = errno;
    Close();
    throw EDeviceFailure(Why(error));
  }
  // One recv may bring more than the greeting, so all of it goes through the stream, and what that
  // yields waits for the first Read.
  gpsd_.Take(first, pending_);
}

void TSocketDevice::Bind() {
  Close();
  const std::vector<TEndpoint> endpoints = Resolve(address_, SOCK_DGRAM, wake_);
  std::string why;
  for (const TEndpoint& endpoint : endpoints) {
    const int fd = ::socket(endpoint.Family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      why = Why(errno);
      continue;
    }
    if (endpoint.Family == AF_INET6 && address_.Host.empty()) {
      // Must be set before bind; with it off, the IPv6 wildcard socket receives IPv4 datagrams as
      // well.
      const int both = 0;
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&endpoint.Address), endpoint.Length) == 0) {
      socket_ = fd;
      return;
    }
    const int error = errno;
    ::close(fd);
    why = error == EADDRINUSE ? "the port " + std::to_string(address_.Port) +
                                    " is in use by another program (" + Why(error) + ")"
                              : Why(error);
    // Stops here, so that a later address neither binds instead nor overwrites this reason.
    if (error == EADDRINUSE) break;
  }
  throw EDeviceFailure(why);
}

void TSocketDevice::WaitForLine(std::chrono::milliseconds most) {
  // Pending text can be read at once, so waiting on the socket would only delay it.
  if (!pending_.empty() || socket_ < 0) return;
  WaitFor(socket_, POLLIN, most);
}

void TSocketDevice::Cancel() {
  // Added to the eventfd's count, which stays until drained: a Cancel just before a wait still
  // ends it, and several in a row make one wake.
  const std::uint64_t one = 1;
  if (wake_ >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
}

std::optional<std::string> TSocketDevice::Read(std::string& into) {
  // Came before anything still in the socket, so it goes first.
  into += pending_;
  pending_.clear();
  if (socket_ < 0) return std::nullopt;
  std::array<char, 16 * 1024> chunk{};
  std::size_t taken = 0;
  // Checked between chunks, counting bytes as received: 256 full chunks of 16 KiB reach the 4 MiB,
  // and the last chunk may pass it by less than 16 KiB.
  while (taken < kMostPerRead) {
    const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), 0);
    if (got > 0) {
      const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
      taken += bytes.size();
      if (kind_ == TSourceChoice::TKind::Gpsd) {
        gpsd_.Take(bytes, into);
      } else {
        into.append(bytes);
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // A datagram socket is never lost: an error is the last datagram's.
    if (kind_ == TSourceChoice::TKind::Udp) break;
    // Put into words before Close, which may change errno. What was already added to `into` stays
    // there for the caller.
    const std::string why =
        got == 0 ? "the connection was closed at " + address_.Text() : Why(errno);
    Close();
    return why;
  }
  return std::nullopt;
}

// May be called again at no cost. The eventfd stays open, as a later Reopen waits on it too.
void TSocketDevice::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

std::string TSocketDevice::Source() const { return NetworkSourceName(kind_, address_); }

std::string TSocketDevice::Label() const { return NetworkSourceLabel(kind_, address_); }

std::chrono::milliseconds TSocketDevice::RetryAfter(int failed) const {
  return NetworkRetryAfter(failed);
}

bool GpsdAnswersHere(std::chrono::milliseconds most) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kGpsdPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // One deadline covers both the connection and the greeting.
  const auto until = std::chrono::steady_clock::now() + most;
  bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  std::string first;
  std::optional<bool> gpsd;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Only the first pass can get here unconnected, with errno still from connect: such a pass
    // either breaks or sets `connected`.
    if (!connected && errno != EINPROGRESS) break;
    pollfd state{fd, static_cast<short>(connected ? POLLIN : POLLOUT), 0};
    if (::poll(&state, 1, static_cast<int>(left.count())) <= 0) break;
    if (!connected) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) break;
      connected = true;
      continue;
    }
    std::array<char, 512> chunk{};
    const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (got <= 0) break;
    first.append(chunk.data(), static_cast<std::size_t>(got));
    if ((gpsd = IsGpsdGreeting(first))) break;
  }
  ::close(fd);
  // No decision in time, or a failed connection, counts as no.
  return gpsd.value_or(false);
}
