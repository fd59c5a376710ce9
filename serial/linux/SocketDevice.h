#pragma once

// The sources on the network, through POSIX sockets: a TCP server that
// sends NMEA, gpsd asked for its raw NMEA over its TCP port, and NMEA
// datagrams sent to a UDP port. Each is read as the serial control reads a
// line: what the socket holds when asked, without waiting. A TCP connection
// that closes is a lost receiver, connected again by Reopen. Host names are
// resolved on a thread of their own, so that no wait on a name server holds
// the caller longer than a few seconds, and Cancel ends any wait.

#include <chrono>
#include <optional>
#include <string>

#include "GpsdStream.h"
#include "SerialDevice.h"
#include "SourceChoice.h"

class TSocketDevice final : public TSerialDevice {
 public:
  // `kind` is Gpsd, Tcp or Udp.
  TSocketDevice(TSourceChoice::TKind kind, TNetworkAddress address);
  ~TSocketDevice() override;
  TSocketDevice(const TSocketDevice&) = delete;
  TSocketDevice& operator=(const TSocketDevice&) = delete;

  [[nodiscard]] std::string PortName(std::int16_t /*port*/) const override {
    return address_.Text();
  }
  [[nodiscard]] std::string ExampleName() const override { return address_.Text(); }
  [[nodiscard]] std::string NameForUser(const std::string& device) const override { return device; }
  // Connects, or binds the UDP port, whatever the port's device.
  void Open(const std::string& device, const TLineSettings& settings) override;
  void Reopen(const TLineSettings& settings) override;
  void WaitForLine(std::chrono::milliseconds most) override;
  void Cancel() override;
  // No line speed: nothing to put on.
  void Apply(const TLineSettings& /*settings*/, const TLineSettings& /*previous*/) override {}
  std::optional<std::string> Read(std::string& into) override;
  // What came over the network is whole sentences, never stale: kept.
  void Discard() override {}
  void Close() override;
  [[nodiscard]] std::string NotReopened() const override { return {}; }

  [[nodiscard]] std::string Source() const override;
  [[nodiscard]] std::string Label() const override;
  [[nodiscard]] bool HasSpeed() const override { return false; }
  // Longer and longer after each failed attempt, never more than four a
  // second, never more than two seconds apart.
  [[nodiscard]] std::chrono::milliseconds RetryAfter(int failed) const override;

 private:
  void Connect();
  void Bind();
  // Reads gpsd's greeting, which tells gpsd from anything else there.
  void Greet();
  // Waits for `fd` to be ready for `events`, at most `most`; false when
  // it was not, or Cancel came.
  bool WaitFor(int fd, short events, std::chrono::milliseconds most);

  const TSourceChoice::TKind kind_;
  const TNetworkAddress address_;
  int socket_ = -1;
  int wake_ = -1;
  TGpsdStream gpsd_;
  // What came with gpsd's greeting, for the first read.
  std::string pending_;
};

// Whether a gpsd answers on this machine's own port for it (127.0.0.1:2947)
// within `most`: its greeting came.
bool GpsdAnswersHere(std::chrono::milliseconds most);
