#pragma once

// What the receiver says of its sky in the reading for any receiver: the
// satellites in view (GSV) with which of them the fix uses (GSA). Texts are
// the fields' bytes as sent.

#include <string>
#include <vector>

struct TSatellite {
  std::string Talker;  // "GP", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "GN", ...
  std::string Signal;  // the GSV's signal ID (NMEA 4.10 and later); empty when none was sent
  std::string Id;      // the satellite's number, 1 to 3 digits
  std::string Elevation;
  std::string Azimuth;
  std::string Snr;  // empty: not tracked
  bool Used = false;

  friend bool operator==(const TSatellite&, const TSatellite&) = default;
};

// Satellites in view, sorted by talker, then signal, then number.
using TSky = std::vector<TSatellite>;
