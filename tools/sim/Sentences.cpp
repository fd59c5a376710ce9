#include "Sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace {

std::string WithChecksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

}  // namespace

std::string MakeFixPair(std::time_t now, double elapsed) {
  constexpr double kRadius = 0.3;  // minutes of arc
  constexpr double kOmega = 2 * std::numbers::pi / 3600.0;
  constexpr double kLatDeg = 25.0, kLatMin = 3.5, kLonDeg = 121.0, kLonMin = 34.5;
  const double a = kOmega * elapsed;
  const double latMin = kLatMin + kRadius * std::sin(a);
  const double lonMin = kLonMin + kRadius * std::cos(a);
  // Velocity in nautical miles (minutes of latitude) per hour, i.e. knots.
  const double north = kRadius * kOmega * std::cos(a) * 3600.0;
  const double east =
      -kRadius * kOmega * std::sin(a) * 3600.0 * std::cos(kLatDeg * std::numbers::pi / 180.0);
  const double speed = std::hypot(north, east);
  double course = std::atan2(east, north) * 180.0 / std::numbers::pi;
  if (course < 0) course += 360.0;

  std::tm utc{};
  gmtime_r(&now, &utc);
  char time[32], date[32], lat[48], lon[48];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(date, sizeof date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year % 100);
  std::snprintf(lat, sizeof lat, "%02d%07.4f", static_cast<int>(kLatDeg), latMin);
  std::snprintf(lon, sizeof lon, "%03d%07.4f", static_cast<int>(kLonDeg), lonMin);

  char gga[256], rmc[256];
  std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,N,%s,E,1,08,0.9,12.0,M,16.0,M,,", time, lat, lon);
  std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", time, lat, lon, speed,
                course, date);
  return WithChecksum(gga) + WithChecksum(rmc);
}

TSource::TOutcome TCirclingFix::SendNextSecond(const TSend& send) {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  // Sent just after a whole second: the nearest second is the one it is for.
  // time() reads a coarse clock that may still show the second before, which
  // would stamp two seconds' sentences alike.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::time_t second = now.tv_sec + (now.tv_nsec >= 500'000'000L ? 1 : 0);
  return send(MakeFixPair(second, elapsed.count())) ? TOutcome::More : TOutcome::Failed;
}
