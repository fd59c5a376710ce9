#pragma once

// Where the program takes its receiver's text from: the serial port, which
// is the default, or one source named on the command line in its place.

#include <cstdint>
#include <string>

#include "NetworkAddress.h"

struct TSourceChoice {
  enum class TKind {
    // The serial port (port 4, or the device --port names).
    Serial,
    // gpsd's raw NMEA, asked for over its TCP port.
    Gpsd,
    // A TCP server that sends NMEA.
    Tcp,
    // NMEA datagrams sent to a UDP port.
    Udp,
    // A capture played as a line at the reading's speed would bring it.
    Replay,
  };
  TKind Kind = TKind::Serial;
  // Gpsd, Tcp and Udp: where.
  TNetworkAddress Address;
  // Replay: the file, as the user named it.
  std::string File;

  // Whether what comes is whole sentences off the network, which a line
  // speed means nothing to.
  [[nodiscard]] bool Network() const {
    return Kind == TKind::Gpsd || Kind == TKind::Tcp || Kind == TKind::Udp;
  }
};

// gpsd's own port, and localhost, where it is looked for unless named.
inline constexpr std::uint16_t kGpsdPort = 2947;
