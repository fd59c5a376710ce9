#pragma once

#include <ctime>
#include <vector>

// The sky over the receiver near Taipei: where the satellites of four
// systems stand at a moment, worked out from their orbits as the Earth turns
// under them, so that they rise, climb and set over the hours as real ones
// do (a degree every minute or two).

enum class TSystem { Gps, Glonass, Galileo, Beidou };

inline constexpr TSystem kSystems[] = {TSystem::Gps, TSystem::Glonass, TSystem::Galileo,
                                       TSystem::Beidou};

// Signal strengths are C/N0 in dB-Hz; 0 is a signal not tracked.
struct TSkySatellite {
  TSystem System;
  int Id;         // as NMEA 4.11 numbers it: GPS 1-32, GLONASS 65-96, Galileo 1-36, BeiDou 1-63
  int Elevation;  // degrees, 0-90
  int Azimuth;    // degrees from true north, 0-359
  int Snr;        // the first signal: L1 C/A, GLONASS L1 C/A, Galileo E1, BeiDou B1I
  bool HasL5;     // a GPS satellite that also sends L5
  int L5Snr;
};

// The satellites above the horizon at `now`, by system, then number, each
// as strong as a receiver with a clear sky hears it. At most 12 of a system,
// its highest, as a receiver's channels for a system allow.
std::vector<TSkySatellite> SatellitesInView(std::time_t now);

// A number in [0, 1) that stays with a satellite, to tell satellites apart
// where a receiver would (which it finds first, how its signal wavers).
double SatelliteDraw(const TSkySatellite& satellite);
