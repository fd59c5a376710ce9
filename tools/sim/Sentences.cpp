/*
 * Builds NMEA sentences for a made-up receiver that circles a fixed point, a batch at a time. The
 * source at the end picks the second to stamp and the time run so far, has a batch made from them
 * and hands it to the sender. A batch starts from one computed fix whose time and position are
 * already text in NMEA form, so its sentences agree with each other. Satellite details come from
 * two constant tables, and each sentence gets its frame and checksum last.
 */
#include "Sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <span>

namespace {

// The checksum is the XOR of the bytes between the dollar sign and the asterisk, so `body` must
// hold neither: "GP" gives 0x47 ^ 0x50 = 0x17, hence "$GP*17" and CR LF.
std::string WithChecksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Where the receiver is and how it moves, as the sentences write it.
struct TFix {
  char Time[32];  // hhmmss.ss
  char Date[32];  // ddmmyy
  char Lat[48];   // ddmm.mmmm, north
  char Lon[48];   // dddmm.mmmm, east
  double Speed;   // knots
  double Course;  // degrees from true north
};

// One lap takes 3600 s, and the velocity is the derivative of the position. At 900 s the fix is at
// the top of the circle (latitude minutes 3.8), heading west at about 1.7 knots.
TFix FixAt(std::time_t now, double elapsed) {
  constexpr double kRadius = 0.3;  // minutes of arc
  constexpr double kOmega = 2 * std::numbers::pi / 3600.0;
  constexpr double kLatDeg = 25.0, kLatMin = 3.5, kLonDeg = 121.0, kLonMin = 34.5;
  const double a = kOmega * elapsed;
  const double latMin = kLatMin + kRadius * std::sin(a);
  const double lonMin = kLonMin + kRadius * std::cos(a);
  // Velocity in nautical miles (minutes of latitude) per hour, i.e. knots.
  const double north = kRadius * kOmega * std::cos(a) * 3600.0;
  // A minute of longitude is shorter than one of latitude by the cosine of the latitude, about
  // 0.906 here.
  const double east =
      -kRadius * kOmega * std::sin(a) * 3600.0 * std::cos(kLatDeg * std::numbers::pi / 180.0);
  TFix fix{};
  fix.Speed = std::hypot(north, east);
  fix.Course = std::atan2(east, north) * 180.0 / std::numbers::pi;
  // atan2 gives -180 to 180, but a course runs from 0 to 360: due west comes out as -90 and
  // becomes 270.
  if (fix.Course < 0) fix.Course += 360.0;

  std::tm utc{};
  gmtime_r(&now, &utc);
  std::snprintf(fix.Time, sizeof fix.Time, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(fix.Date, sizeof fix.Date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1,
                utc.tm_year % 100);
  // Width 7 keeps the minutes' leading zero: 3.5 becomes "03.5000". The degrees are constant, so
  // the circle must not carry the minutes below 0 or up to 60.
  std::snprintf(fix.Lat, sizeof fix.Lat, "%02d%07.4f", static_cast<int>(kLatDeg), latMin);
  std::snprintf(fix.Lon, sizeof fix.Lon, "%03d%07.4f", static_cast<int>(kLonDeg), lonMin);
  return fix;
}

std::string Gga(const char* talker, const TFix& fix, int satellites) {
  char gga[256];
  std::snprintf(gga, sizeof gga, "%sGGA,%s,%s,N,%s,E,1,%02d,0.9,12.0,M,16.0,M,,", talker, fix.Time,
                fix.Lat, fix.Lon, satellites);
  return WithChecksum(gga);
}

std::string Rmc(const char* talker, const TFix& fix) {
  char rmc[256];
  std::snprintf(rmc, sizeof rmc, "%sRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", talker, fix.Time, fix.Lat,
                fix.Lon, fix.Speed, fix.Course, fix.Date);
  return WithChecksum(rmc);
}

struct TSatellite {
  int Id;  // GPS PRN 1-32, GLONASS 65-96 as NMEA numbers them
  int Elevation;
  int Azimuth;
  int Snr;  // dB-Hz; 0 while not tracked
  bool Used;
};

constexpr TSatellite kGps[] = {
    {2, 63, 41, 45, true},   {5, 38, 312, 41, true}, {6, 11, 199, 30, false},
    {12, 52, 226, 44, true}, {13, 17, 87, 34, true}, {15, 71, 145, 47, true},
    {18, 24, 265, 38, true}, {24, 45, 18, 43, true}, {25, 6, 330, 0, false},
    {29, 30, 120, 40, true},
};

constexpr TSatellite kGlonass[] = {
    {66, 34, 301, 39, true}, {67, 58, 12, 44, true},  {68, 22, 82, 35, false},
    {76, 41, 225, 42, true}, {77, 66, 160, 46, true}, {78, 15, 113, 0, false},
    {87, 9, 40, 0, false},
};

int UsedOf(std::span<const TSatellite> satellites) {
  int used = 0;
  for (const TSatellite& s : satellites) used += s.Used ? 1 : 0;
  return used;
}

// The satellites of one system used in the fix, twelve places.
std::string Gsa(std::span<const TSatellite> satellites) {
  std::string gsa = "GNGSA,A,3";
  int places = 12;
  for (const TSatellite& s : satellites) {
    if (!s.Used) continue;
    char id[8];
    std::snprintf(id, sizeof id, ",%02d", s.Id);
    gsa += id;
    --places;
  }
  // Unused places stay as empty fields: eight GPS ids leave four commas. More than twelve used
  // satellites would make the count negative and the cast huge.
  gsa.append(static_cast<std::size_t>(places), ',');
  return WithChecksum(gsa + ",1.5,0.9,1.2");
}

// One system's satellites in view, four to a sentence.
std::string Gsv(const char* talker, std::span<const TSatellite> satellites) {
  const auto count = static_cast<int>(satellites.size());
  // Rounds up: ten satellites take three sentences, the last holding two.
  const int sentences = (count + 3) / 4;
  std::string gsv;
  for (int n = 0; n < sentences; ++n) {
    char body[256];
    int at = std::snprintf(body, sizeof body, "%sGSV,%d,%d,%02d", talker, sentences, n + 1, count);
    for (int i = 4 * n; i < count && i < 4 * n + 4; ++i) {
      const TSatellite& s = satellites[static_cast<std::size_t>(i)];
      at += std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), ",%02d,%02d,%03d,",
                          s.Id, s.Elevation, s.Azimuth);
      // An untracked satellite leaves this field empty, its comma already written.
      if (s.Snr > 0) {
        at += std::snprintf(body + at, sizeof body - static_cast<std::size_t>(at), "%02d", s.Snr);
      }
    }
    gsv += WithChecksum(body);
  }
  return gsv;
}

}  // namespace

// The 8 matches the used satellites in the GPS table; keep them in step.
std::string MakeFixPair(std::time_t now, double elapsed) {
  const TFix fix = FixAt(now, elapsed);
  return Gga("GP", fix, 8) + Rmc("GP", fix);
}

std::string MakeFixSet(std::time_t now, double elapsed) {
  const TFix fix = FixAt(now, elapsed);
  char vtg[256], gll[256];
  std::snprintf(vtg, sizeof vtg, "GNVTG,%.1f,T,,M,%.3f,N,%.3f,K,A", fix.Course, fix.Speed,
                fix.Speed * 1.852);
  std::snprintf(gll, sizeof gll, "GNGLL,%s,N,%s,E,%s,A,A", fix.Lat, fix.Lon, fix.Time);
  return Rmc("GN", fix) + WithChecksum(vtg) + Gga("GN", fix, UsedOf(kGps) + UsedOf(kGlonass)) +
         Gsa(kGps) + Gsa(kGlonass) + Gsv("GP", kGps) + Gsv("GL", kGlonass) + WithChecksum(gll);
}

TSource::TOutcome TCirclingFix::SendNextSecond(const TSend& send) {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  // Sent just after a whole second: the nearest second is the one it is for.
  // time() reads a coarse clock that may still show the second before, which
  // would stamp two seconds' sentences alike.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Waking at 99.9996 s or at 100.001 s both stamp second 100.
  const std::time_t second = now.tv_sec + (now.tv_nsec >= 500'000'000L ? 1 : 0);
  return send(make_(second, elapsed.count())) ? TOutcome::More : TOutcome::Failed;
}
