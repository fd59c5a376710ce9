#pragma once

// A receiver on the network as the serial control's device on Windows,
// through Winsock: a TCP server that sends NMEA, NMEA datagrams sent to a
// UDP port, or gpsd's raw NMEA over TCP. Open connects (or binds), a wait
// is a wait on the socket's events beside one that cuts it short, and Read
// takes what the socket holds without waiting. The line's settings mean
// nothing here.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "GpsdStream.h"
#include "NetworkAddress.h"
#include "SerialDevice.h"
#include "SourceChoice.h"

class TWin32NetworkDevice final : public TSerialDevice {
 public:
  // `kind` is one of the network sources (Tcp, Udp, Gpsd); for UDP an
  // address with no host is every address of this machine.
  TWin32NetworkDevice(TSourceChoice::TKind kind, TNetworkAddress address);
  ~TWin32NetworkDevice() override;
  TWin32NetworkDevice(const TWin32NetworkDevice&) = delete;
  TWin32NetworkDevice& operator=(const TWin32NetworkDevice&) = delete;

  // The source as the title and the boxes name it: "127.0.0.1:5017",
  // "[::1]:2947", and for UDP on every address the port alone.
  [[nodiscard]] std::string PortName(std::int16_t port) const override;
  [[nodiscard]] std::string ExampleName() const override;
  [[nodiscard]] std::string NameForUser(const std::string& device) const override;
  // Connects, or binds the UDP port; `device` and `settings` are not used:
  // the source is the one this device was made for. For gpsd, also asks for
  // its raw NMEA once it has said it is a gpsd.
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void WaitForLine(std::chrono::milliseconds most) override;
  void Cancel() override;
  void Apply(const TLineSettings& settings, const TLineSettings& previous) override;
  // Hands over at most kReadMost bytes a call; what is beyond waits in the
  // system, which holds a flooding TCP peer back.
  std::optional<std::string> Read(std::string& into) override;
  void Discard() override;
  void Close() override;
  [[nodiscard]] std::string NotReopened() const override;
  // "tcp 127.0.0.1:5017", "udp 10110", "gpsd localhost:2947".
  [[nodiscard]] std::string Source() const override;
  // "the TCP server at 127.0.0.1:5017", "UDP port 10110", "gpsd at
  // localhost:2947".
  [[nodiscard]] std::string Label() const override;
  [[nodiscard]] bool HasSpeed() const override { return false; }
  // A quarter of a second after the first failure, twice as long after
  // each next, up to a few seconds: a peer that is down for long is not
  // asked over and over.
  [[nodiscard]] std::chrono::milliseconds RetryAfter(int failed) const override;

  static constexpr std::size_t kReadMost = 1024 * 1024;

 private:
  void Connect();
  void Bind();
  void AwaitGpsd();
  void Send(const std::string& text);
  // Waits up to `most` for the socket's events, or for Cancel; true when the
  // socket has something to say.
  bool Await(std::chrono::milliseconds most);
  // What of `bytes` the receiver sent: all of it, or from gpsd, the lines
  // that are not its JSON.
  void Pass(std::string_view bytes, std::string& into);

  const TSourceChoice::TKind kind_;
  const TNetworkAddress address_;
  bool started_ = false;  // Winsock, for this device's life
  // The socket (a SOCKET, as a pointer-sized integer so this header needs no
  // Winsock) and its event; the event Cancel sets.
  std::uintptr_t socket_ = ~std::uintptr_t{0};
  void* socketEvent_ = nullptr;
  void* cancelEvent_ = nullptr;
  // Taken with gpsd's greeting, for the next Read.
  std::string pending_;
  // The socket said so already: a wait returns at once.
  bool readyAtOnce_ = false;
  // gpsd: its stream, with its own lines taken out.
  TGpsdStream gpsd_;
};
