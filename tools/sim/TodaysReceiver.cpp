#include "TodaysReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <vector>

#include "Orbits.h"
#include "Sentences.h"

namespace {

enum class TMode { None = 1, TwoD = 2, ThreeD = 3 };

// A satellite in the fix needs a signal to work with, and to stand clear of
// the ground's reflections.
constexpr int kUsedElevation = 10;
constexpr int kUsedSnr = 25;

struct TDops {
  double P = 99.99, H = 99.99, V = 99.99;
};

// The dilutions of precision of a fix from the satellites in it: the
// diagonal of the inverse of GᵀG, G holding for each satellite the
// direction to it (east, north, and up unless the fix is 2D) and 1 for the
// receiver's clock. 99.99 when they give no fix.
TDops DopsOf(const std::vector<TSkySatellite>& sky, TMode mode) {
  TDops dops;
  if (mode == TMode::None) return dops;
  const std::size_t n = mode == TMode::ThreeD ? 4 : 3;
  double a[4][8] = {};  // GᵀG, then its inverse beside it
  for (const TSkySatellite& s : sky) {
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double el = s.Elevation * kDegree, az = s.Azimuth * kDegree;
    const double row3[] = {std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), 1};
    const double row4[] = {row3[0], row3[1], std::sin(el), 1};
    const double* row = n == 4 ? row4 : row3;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i][j] += row[i] * row[j];
    }
  }
  for (std::size_t i = 0; i < n; ++i) a[i][n + i] = 1;
  // Gauss-Jordan: GᵀG is symmetric and, with satellites enough, positive
  // definite, so its own diagonal serves as the pivots.
  for (std::size_t c = 0; c < n; ++c) {
    if (std::abs(a[c][c]) < 1e-9) return dops;
    const double pivot = a[c][c];
    for (std::size_t j = 0; j < 2 * n; ++j) a[c][j] /= pivot;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (std::size_t j = 0; j < 2 * n; ++j) a[r][j] -= f * a[c][j];
    }
  }
  const double h = std::sqrt(a[0][n] + a[1][n + 1]);
  const double v = n == 4 ? std::sqrt(a[2][n + 2]) : 99.99;
  dops.H = std::min(h, 99.99);
  dops.V = std::min(v, 99.99);
  dops.P = n == 4 ? std::min(std::sqrt(h * h + v * v), 99.99) : dops.H;
  return dops;
}

// The sky as the receiver hears it `age` seconds into a cold start of
// `coldStart` seconds: each satellite found at its own moment after the
// first quarter, its signal weak at first and rising to a clear sky's.
void Acquiring(std::vector<TSkySatellite>& sky, long age, int coldStart) {
  const double progress = static_cast<double>(age) / coldStart;
  const auto weak = [&](int snr) {
    return std::max(10, snr - static_cast<int>(std::lround(18 * (1 - progress))));
  };
  for (TSkySatellite& s : sky) {
    const double draw = SatelliteDraw(s);
    s.Snr = s.Snr > 0 && progress >= 0.25 + 0.5 * draw ? weak(s.Snr) : 0;
    s.L5Snr = s.L5Snr > 0 && progress >= 0.5 + 0.5 * draw ? weak(s.L5Snr) : 0;
  }
}

// Which satellites the fix uses: for 3D all that serve, for 2D the three
// highest of them.
std::vector<bool> UsedIn(const std::vector<TSkySatellite>& sky, TMode mode) {
  std::vector<bool> used(sky.size(), false);
  if (mode == TMode::None) return used;
  std::vector<std::size_t> serving;
  for (std::size_t i = 0; i < sky.size(); ++i) {
    if (sky[i].Snr >= kUsedSnr && sky[i].Elevation >= kUsedElevation) serving.push_back(i);
  }
  if (mode == TMode::TwoD && serving.size() > 3) {
    std::partial_sort(
        serving.begin(), serving.begin() + 3, serving.end(),
        [&](std::size_t a, std::size_t b) { return sky[a].Elevation > sky[b].Elevation; });
    serving.resize(3);
  }
  for (const std::size_t i : serving) used[i] = true;
  return used;
}

struct TSystemNames {
  TSystem System;
  const char* Talker;
  int SystemId;  // NMEA 4.11's, in GSA
  char Signal;   // the signal ID of its first signal, in GSV
};

constexpr TSystemNames kNames[] = {
    {TSystem::Gps, "GP", 1, '1'},
    {TSystem::Glonass, "GL", 2, '1'},
    {TSystem::Galileo, "GA", 3, '7'},
    {TSystem::Beidou, "GB", 4, '1'},
};

constexpr char kGpsL5Signal = '7';  // L5-I

// One system's satellites in view on one signal, four to a sentence: a
// whole group.
struct TBlock {
  int Id, Elevation, Azimuth, Snr;
};

std::string Gsv(const char* talker, char signal, std::span<const TBlock> blocks) {
  const auto count = static_cast<int>(blocks.size());
  const int sentences = std::max(1, (count + 3) / 4);
  std::string group;
  for (int n = 0; n < sentences; ++n) {
    char body[256];
    int at = std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", talker, sentences, n + 1, count);
    for (int i = 4 * n; i < count && i < 4 * n + 4; ++i) {
      const TBlock& b = blocks[static_cast<std::size_t>(i)];
      at += std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",%02d,%02d,%03d,",
                          b.Id, b.Elevation, b.Azimuth);
      if (b.Snr > 0) {
        at += std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), "%02d", b.Snr);
      }
    }
    std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",%c", signal);
    group += WithChecksum(body);
  }
  return group;
}

// The satellites of one system in the fix, twelve places, and its system ID.
std::string Gsa(TMode mode, const std::vector<int>& ids, const TDops& dops, int systemId) {
  char body[256];
  int at = std::snprintf(body, sizeof body, "GNGSA,A,%d", static_cast<int>(mode));
  for (std::size_t place = 0; place < 12; ++place) {
    if (place < ids.size()) {
      at +=
          std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",%02d", ids[place]);
    } else {
      at += std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",");
    }
  }
  std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",%.2f,%.2f,%.2f,%d", dops.P,
                dops.H, dops.V, systemId);
  return WithChecksum(body);
}

// A group of sentences that goes on the line whole, or waits for a second
// with room for it.
struct TPiece {
  std::string Name;
  std::string Text;
  bool EverySecond = false;
};

}  // namespace

TTodaysReceiver::TTodaysReceiver(long baud, int coldStart)
    : budget_(static_cast<std::size_t>(baud / 10 * 85 / 100)), coldStart_(coldStart) {}

std::string TTodaysReceiver::Second(std::time_t now) {
  if (!poweredOn_) poweredOn_ = now;
  const long age = static_cast<long>(now - *poweredOn_);
  TMode mode = TMode::ThreeD;
  if (age < coldStart_) {
    mode = TMode::None;
  } else if (age < coldStart_ + (coldStart_ > 0 ? kTwoDSeconds : 0)) {
    mode = TMode::TwoD;
  }
  std::vector<TSkySatellite> sky = SatellitesInView(now);
  if (mode == TMode::None) Acquiring(sky, age, coldStart_);
  const std::vector<bool> used = UsedIn(sky, mode);
  std::vector<TSkySatellite> inFix;
  for (std::size_t i = 0; i < sky.size(); ++i) {
    if (used[i]) inFix.push_back(sky[i]);
  }
  const TDops dops = DopsOf(inFix, mode);
  const bool fixed = mode != TMode::None;
  const TFix fix = FixAt(now, static_cast<double>(age));

  std::vector<TPiece> pieces;  // in the order they go on the line
  char body[256];
  if (fixed) {
    std::snprintf(body, sizeof body, "GNRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", fix.Time, fix.Lat,
                  fix.Lon, fix.Speed, fix.Course, fix.Date);
  } else {
    std::snprintf(body, sizeof body, "GNRMC,%s,V,,,,,,,%s,,,N", fix.Time, fix.Date);
  }
  pieces.push_back({"RMC", WithChecksum(body), true});
  if (fixed) {
    std::snprintf(body, sizeof body, "GNVTG,%.1f,T,,M,%.3f,N,%.3f,K,A", fix.Course, fix.Speed,
                  fix.Speed * 1.852);
  } else {
    std::snprintf(body, sizeof body, "GNVTG,,T,,M,,N,,K,N");
  }
  pieces.push_back({"VTG", WithChecksum(body)});
  if (fixed) {
    std::snprintf(body, sizeof body, "GNGGA,%s,%s,N,%s,E,1,%02zu,%.2f,12.0,M,16.0,M,,", fix.Time,
                  fix.Lat, fix.Lon, inFix.size(), dops.H);
  } else {
    std::snprintf(body, sizeof body, "GNGGA,%s,,,,,0,00,99.99,,,,,,", fix.Time);
  }
  pieces.push_back({"GGA", WithChecksum(body), true});
  for (const TSystemNames& names : kNames) {
    std::vector<int> ids;
    for (const TSkySatellite& s : inFix) {
      if (s.System == names.System) ids.push_back(s.Id);
    }
    pieces.push_back({"GSA " + std::string(names.Talker), Gsa(mode, ids, dops, names.SystemId)});
  }
  for (const TSystemNames& names : kNames) {
    std::vector<TBlock> first, l5;
    for (const TSkySatellite& s : sky) {
      if (s.System != names.System) continue;
      first.push_back({s.Id, s.Elevation, s.Azimuth, s.Snr});
      if (s.HasL5) l5.push_back({s.Id, s.Elevation, s.Azimuth, s.L5Snr});
    }
    const std::string talker = names.Talker;
    pieces.push_back(
        {"GSV " + talker + " " + names.Signal, Gsv(names.Talker, names.Signal, first)});
    if (names.System == TSystem::Gps) {
      pieces.push_back({"GSV GP 7", Gsv(names.Talker, kGpsL5Signal, l5)});
    }
  }
  if (fixed) {
    std::snprintf(body, sizeof body, "GNGLL,%s,N,%s,E,%s,A,A", fix.Lat, fix.Lon, fix.Time);
  } else {
    std::snprintf(body, sizeof body, "GNGLL,,,,,%s,V,N", fix.Time);
  }
  pieces.push_back({"GLL", WithChecksum(body)});

  // RMC and GGA, then what has waited longest first, never sent before
  // all; each that still fits.
  std::size_t room = budget_;
  for (const TPiece& p : pieces) {
    if (p.EverySecond) room -= std::min(room, p.Text.size());
  }
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].EverySecond) waiting.push_back(i);
  }
  const auto last = [&](std::size_t i) {
    const auto found = lastSent_.find(pieces[i].Name);
    return found == lastSent_.end() ? -1L : found->second;
  };
  std::stable_sort(waiting.begin(), waiting.end(),
                   [&](std::size_t a, std::size_t b) { return last(a) < last(b); });
  std::vector<bool> goes(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) goes[i] = pieces[i].EverySecond;
  for (const std::size_t i : waiting) {
    if (pieces[i].Text.size() > room) continue;
    room -= pieces[i].Text.size();
    goes[i] = true;
    lastSent_[pieces[i].Name] = burst_;
  }
  ++burst_;
  std::string second;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (goes[i]) second += pieces[i].Text;
  }
  return second;
}

TSource::TOutcome TTodaysReceiver::SendNextSecond(const TSend& send) {
  return send(Second(SecondOfBurst())) ? TOutcome::More : TOutcome::Failed;
}
