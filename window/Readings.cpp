/*
 * Flattens the optional fields of one update into a list that borrows its texts and colours, so
 * the update must outlive the list.
 */
#include "Readings.h"

std::vector<TReading> ReadingsOf(const TDisplayUpdate& update) {
  std::vector<TReading> readings;
  readings.reserve(7);
  const auto add = [&](std::string_view control, const std::optional<std::string>& field,
                       bool ownText, const std::optional<TColor>& color = std::nullopt) {
    // An empty field is skipped along with any colour given for it; an update with no fields gives
    // an empty list.
    if (field) readings.push_back({control, &*field, ownText, color ? &*color : nullptr});
  };
  // The fix state's colour always goes with its text.
  add("Label11", update.FixText, true, update.FixColor);
  add("Label9", update.Satellites, false);
  add("Edit2", update.Latitude, false);
  add("Label7", update.Hemisphere, true);
  add("Edit1", update.Longitude, false);
  add("Label5", update.LocalTime, false);
  add("Label3", update.Remainder, false);
  return readings;
}
