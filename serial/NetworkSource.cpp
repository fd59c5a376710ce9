/*
 * Words a network source for display and spaces out the attempts to reach it again, from the
 * arguments alone, with no state kept.
 */
#include "NetworkSource.h"

#include <algorithm>

std::string NetworkSourceName(TSourceChoice::TKind kind, const TNetworkAddress& where) {
  switch (kind) {
    case TSourceChoice::TKind::Gpsd:
      return "gpsd " + where.Text();
    case TSourceChoice::TKind::Udp:
      return "udp " + where.Text();
    default:
      return "tcp " + where.Text();
  }
}

std::string NetworkSourceLabel(TSourceChoice::TKind kind, const TNetworkAddress& where) {
  switch (kind) {
    case TSourceChoice::TKind::Gpsd:
      return "gpsd at " + where.Text();
    case TSourceChoice::TKind::Udp:
      return "UDP port " + where.Text();
    default:
      return "the TCP server at " + where.Text();
  }
}

std::chrono::milliseconds NetworkRetryAfter(int failed) {
  constexpr std::chrono::milliseconds kFirst{250};
  constexpr int kDoublings = 3;  // up to 2 s
  // The clamp bounds the shift: 0 or 1 failures give 250 ms, 2 give 500, 3 give 1000, 4 or more
  // stay at 2000.
  return kFirst * (1 << std::clamp(failed - 1, 0, kDoublings));
}
