#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "Source.h"

// A GNSS receiver of today, circling near Taipei under a sky of GPS, GLONASS,
// Galileo and BeiDou satellites, on a line at `baud`. Each second it sends,
// with the $GN talker, RMC, VTG, GGA, a GSA for each system (with NMEA 4.11's
// system ID), the GSV groups of the satellites in view, one for each system
// and signal (talkers GP, GL, GA and GB, each with its signal ID), and GLL.
//
// What takes more than about 85% of a second on the line is spread over
// seconds: RMC and GGA go every second, and of the rest, whole groups only,
// those that have waited longest and still fit. From 19200 baud up all goes
// every second; at 4800 the whole sky in five or six, well within the ten
// seconds after which a reader forgets a group or a GSA it has not seen again.
class TTodaysReceiver : public TSource {
 public:
  // A cold start of `coldStart` seconds (0 for none): from the first second
  // sent, no fix for that long, while the satellites are found one by one
  // and their signals rise; then a 2D fix for kTwoDSeconds; then 3D.
  TTodaysReceiver(long baud, int coldStart);

  static constexpr int kTwoDSeconds = 4;

  TOutcome SendNextSecond(const TSend& send) override;

  // The sentences of the second `now`, in the order they go on the line.
  std::string Second(std::time_t now);

 private:
  std::size_t budget_;  // bytes a second, RMC and GGA aside when they need more
  int coldStart_;
  std::optional<std::time_t> poweredOn_;
  long burst_ = 0;
  // By a group of sentences' name ("GSV GP 7"), the burst it last went in.
  std::map<std::string, long> lastSent_;
};
