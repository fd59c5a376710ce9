/*
 * Writes NMEA sentences for a receiver moving round a small circle. TCirclingFix takes the time
 * stamp from the system clock and the place on the circle from a steady clock, so setting the
 * system clock does not make the position jump. MakeFixPair works out one TFix for both sentences,
 * so they agree on time and position, and WithChecksum frames each finished body.
 */
#include "Sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

#include "NmeaSentence.h"

std::string WithChecksum(std::string_view body) {
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", NmeaChecksum(body));
  std::string sentence = "$";
  sentence.append(body);
  return sentence + tail;
}

TFix FixAt(std::time_t now, double elapsed) {
  constexpr double kRadius = 0.3;  // minutes of arc
  constexpr double kOmega = 2 * std::numbers::pi / 3600.0;
  constexpr double kLatDeg = 25.0, kLatMin = 3.5, kLonDeg = 121.0, kLonMin = 34.5;
  // The angle runs anticlockwise from due east: at 0 s the fix is 25°03.5' N, 121°34.8' E, heading
  // north at about 1.9 knots.
  const double a = kOmega * elapsed;
  const double latMin = kLatMin + kRadius * std::sin(a);
  const double lonMin = kLonMin + kRadius * std::cos(a);
  // Velocity in nautical miles (minutes of latitude) per hour, i.e. knots.
  const double north = kRadius * kOmega * std::cos(a) * 3600.0;
  // A minute of longitude shrinks with the cosine of the latitude, hence the last factor.
  const double east =
      -kRadius * kOmega * std::sin(a) * 3600.0 * std::cos(kLatDeg * std::numbers::pi / 180.0);
  TFix fix{};
  fix.Speed = std::hypot(north, east);
  // To the tenth of a degree it is written in, from 0.0 to 359.9: never
  // -0.0 nor 360.0.
  const double course = std::round(std::atan2(east, north) * 1800.0 / std::numbers::pi) / 10.0;
  // Rounding came first, so -0.04 is already -0.0 here, fails the test, and adding 0.0 clears its
  // sign.
  fix.Course = course < 0 ? course + 360.0 : course + 0.0;

  std::tm utc{};
  gmtime_r(&now, &utc);
  std::snprintf(fix.Time, sizeof fix.Time, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(fix.Date, sizeof fix.Date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1,
                utc.tm_year % 100);
  // Width 7 keeps the minutes' leading zero: 3.5 gives 2503.5000.
  std::snprintf(fix.Lat, sizeof fix.Lat, "%02d%07.4f", static_cast<int>(kLatDeg), latMin);
  std::snprintf(fix.Lon, sizeof fix.Lon, "%03d%07.4f", static_cast<int>(kLonDeg), lonMin);
  return fix;
}

namespace {

// The pair of old: GPS only, eight satellites in use.
std::string Gga(const TFix& fix) {
  char gga[256];
  std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,N,%s,E,1,08,0.9,12.0,M,16.0,M,,", fix.Time, fix.Lat,
                fix.Lon);
  return WithChecksum(gga);
}

std::string Rmc(const TFix& fix) {
  char rmc[256];
  std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", fix.Time, fix.Lat,
                fix.Lon, fix.Speed, fix.Course, fix.Date);
  return WithChecksum(rmc);
}

}  // namespace

std::string MakeFixPair(std::time_t now, double elapsed) {
  const TFix fix = FixAt(now, elapsed);
  return Gga(fix) + Rmc(fix);
}

std::time_t SecondOfBurst() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec + (now.tv_nsec >= 500'000'000L ? 1 : 0);
}

TSource::TOutcome TCirclingFix::SendNextSecond(const TSend& send) {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  return send(make_(SecondOfBurst(), elapsed.count())) ? TOutcome::More : TOutcome::Failed;
}
