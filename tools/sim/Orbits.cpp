#include "Orbits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kEarthRadius = 6371.0;             // km
constexpr double kEarthTurn = 7.2921159e-5;         // rad/s, against the stars
constexpr std::time_t kJ2000 = 946'728'000;         // 2000-01-01 12:00 UTC
constexpr double kGreenwichAtJ2000 = 280.46061837;  // degrees
constexpr double kReceiverLatitude = 25.058;        // degrees north
constexpr double kReceiverLongitude = 121.575;      // degrees east
constexpr int kChannelsPerSystem = 12;

struct TVector {
  double X, Y, Z;
};

double Dot(const TVector& a, const TVector& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// A system's satellites on circular orbits in evenly spread planes: the
// planes' shape, and each satellite's number in plane order.
struct TConstellation {
  TSystem System;
  double Radius;  // km from the Earth's centre
  double Inclination;
  double Period;      // s
  double FirstPlane;  // right ascension of the first plane's node, degrees
  int Planes;
  double PlaneShift;  // degrees each plane's first satellite runs ahead of the plane before
  std::span<const int> Ids;
};

constexpr int kGpsIds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                           16, 17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32};
// GPS satellites of blocks IIF and III, which also send L5.
constexpr int kGpsL5Ids[] = {1, 3, 4, 6, 8, 9, 10, 11, 14, 18, 23, 24, 25, 26, 27, 30, 32};
constexpr int kGlonassIds[] = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                               77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88};
constexpr int kGalileoIds[] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 18, 19, 21, 24, 25, 26, 27, 30, 31, 33, 36};
constexpr int kBeidouMeoIds[] = {19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                 32, 33, 34, 35, 36, 37, 41, 42, 43, 44, 45, 46};

constexpr std::array kConstellations = {
    TConstellation{TSystem::Gps, 26560, 55, 43082, 17, 6, 12, kGpsIds},
    TConstellation{TSystem::Glonass, 25510, 64.8, 40544, 5, 3, 15, kGlonassIds},
    TConstellation{TSystem::Galileo, 29600, 56, 50680, 40, 3, 15, kGalileoIds},
    TConstellation{TSystem::Beidou, 27906, 55, 46380, 70, 3, 15, kBeidouMeoIds},
};

// BeiDou's geostationary satellites over the Equator, standing still in the
// sky: their numbers and longitudes.
struct TStationary {
  int Id;
  double Longitude;
};
constexpr TStationary kBeidouGeo[] = {{1, 140.0}, {3, 110.5}, {4, 160.0}};

// Where the receiver is, on the turning Earth's own axes.
struct TPlace {
  TVector Position, Up, East, North;
};

TPlace Receiver() {
  const double lat = kReceiverLatitude * kDegree;
  const double lon = kReceiverLongitude * kDegree;
  const TVector up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  return {{kEarthRadius * up.X, kEarthRadius * up.Y, kEarthRadius * up.Z},
          up,
          {-std::sin(lon), std::cos(lon), 0},
          {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)}};
}

// As the receiver sees a satellite at `position` (on the Earth's axes), its
// signals strong as a clear sky brings them; nothing below the horizon.
bool Seen(const TPlace& place, const TVector& position, TSkySatellite& satellite) {
  const TVector d{position.X - place.Position.X, position.Y - place.Position.Y,
                  position.Z - place.Position.Z};
  const double range = std::sqrt(Dot(d, d));
  const double elevation = std::asin(Dot(d, place.Up) / range) / kDegree;
  if (elevation < 0) return false;
  double azimuth = std::atan2(Dot(d, place.East), Dot(d, place.North)) / kDegree;
  if (azimuth < 0) azimuth += 360;
  satellite.Elevation = static_cast<int>(std::lround(elevation));
  satellite.Azimuth = static_cast<int>(std::lround(azimuth)) % 360;
  return true;
}

bool IsL5(int id) {
  return std::find(std::begin(kGpsL5Ids), std::end(kGpsL5Ids), id) != std::end(kGpsL5Ids);
}

// C/N0 as elevation gives it (the antenna's pattern, the air's path), a
// little different per satellite and wavering slowly; a satellite too low
// to be tracked gets none.
void Strengths(std::time_t now, TSkySatellite& satellite) {
  if (satellite.Elevation < 5) return;
  const double draw = SatelliteDraw(satellite);
  const double waver = 1.5 * std::sin(static_cast<double>(now % 86400) / 41.0 + 6 * draw);
  const double clear = 22 + 26 * std::sin(satellite.Elevation * kDegree) + 6 * draw - 3 + waver;
  satellite.Snr = static_cast<int>(std::lround(clear));
  // L5 is sent stronger, but is tracked only once higher in the sky.
  if (satellite.HasL5 && satellite.Elevation >= 10) satellite.L5Snr = satellite.Snr + 2;
}

}  // namespace

double SatelliteDraw(const TSkySatellite& satellite) {
  const auto which = static_cast<unsigned>(satellite.Id * 4 + static_cast<int>(satellite.System));
  return static_cast<double>((which * 2654435761U) >> 16U & 0xFFFFU) / 65536.0;
}

std::vector<TSkySatellite> SatellitesInView(std::time_t now) {
  const TPlace place = Receiver();
  const auto since = static_cast<double>(now - kJ2000);
  // The Earth's turn since J2000, on top of where Greenwich then stood.
  const double greenwich =
      std::fmod(kGreenwichAtJ2000 * kDegree + kEarthTurn * since, 2 * std::numbers::pi);
  const double cosG = std::cos(greenwich), sinG = std::sin(greenwich);

  std::vector<TSkySatellite> sky;
  for (const TConstellation& c : kConstellations) {
    const std::size_t perPlane = c.Ids.size() / static_cast<std::size_t>(c.Planes);
    std::vector<TSkySatellite> system;
    for (std::size_t i = 0; i < c.Ids.size(); ++i) {
      const std::size_t planeIndex = i / perPlane;  // whole planes before this one
      const auto plane = static_cast<double>(planeIndex);
      const auto slot = static_cast<double>(i % perPlane);
      const double node = (c.FirstPlane + plane * 360.0 / c.Planes) * kDegree;
      const double along =
          (slot * 360.0 / static_cast<double>(perPlane) + plane * c.PlaneShift) * kDegree +
          std::fmod(2 * std::numbers::pi * since / c.Period, 2 * std::numbers::pi);
      const double incl = c.Inclination * kDegree;
      // Among the stars, then on the Earth's axes, turned back by Greenwich.
      const double x = c.Radius * (std::cos(node) * std::cos(along) -
                                   std::sin(node) * std::sin(along) * std::cos(incl));
      const double y = c.Radius * (std::sin(node) * std::cos(along) +
                                   std::cos(node) * std::sin(along) * std::cos(incl));
      const double z = c.Radius * std::sin(along) * std::sin(incl);
      TSkySatellite s{c.System, c.Ids[i], 0, 0, 0, c.System == TSystem::Gps && IsL5(c.Ids[i]), 0};
      if (Seen(place, {x * cosG + y * sinG, -x * sinG + y * cosG, z}, s)) system.push_back(s);
    }
    if (c.System == TSystem::Beidou) {
      for (const TStationary& geo : kBeidouGeo) {
        constexpr double kGeoRadius = 42164.0;
        const double lon = geo.Longitude * kDegree;
        TSkySatellite s{TSystem::Beidou, geo.Id, 0, 0, 0, false, 0};
        if (Seen(place, {kGeoRadius * std::cos(lon), kGeoRadius * std::sin(lon), 0}, s)) {
          system.push_back(s);
        }
      }
    }
    // A receiver's channels for one system: its highest satellites.
    std::sort(system.begin(), system.end(), [](const TSkySatellite& a, const TSkySatellite& b) {
      return a.Elevation > b.Elevation;
    });
    if (system.size() > kChannelsPerSystem) system.resize(kChannelsPerSystem);
    std::sort(system.begin(), system.end(),
              [](const TSkySatellite& a, const TSkySatellite& b) { return a.Id < b.Id; });
    for (TSkySatellite& s : system) {
      Strengths(now, s);
      sky.push_back(s);
    }
  }
  return sky;
}
