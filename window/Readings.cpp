#include "Readings.h"

std::vector<TReading> ReadingsOf(const TDisplayUpdate& update) {
  std::vector<TReading> readings;
  readings.reserve(7);
  const auto add = [&](std::string_view control, const std::optional<std::string>& field,
                       bool ownText, bool named) {
    if (field) readings.push_back({control, &*field, ownText, named});
  };
  add("Label11", update.FixText, true, true);
  add("Label9", update.Satellites, false, true);
  add("Edit2", update.Latitude, false, true);
  add("Label7", update.Hemisphere, true, true);
  add("Edit1", update.Longitude, false, true);
  add("Label5", update.LocalTime, false, true);
  add("Label3", update.Remainder, false, false);
  return readings;
}
