#pragma once

// Rules every update obeys, whatever text it was decoded from. Shared by the
// tests on recorded logs and by the fuzz target, so a finding in one is
// checked the same way in the other.

#include <string>
#include <string_view>

#include "DisplayUpdate.h"

namespace update_properties {

inline bool IsDigits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// "yyyy/mm/dd hh:mm:ss", digits where digits stand.
inline bool IsLocalTimeShape(std::string_view s) {
  if (s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char expected = i == 4 || i == 7 ? '/' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
    if (expected == '0' ? !IsDigits(s.substr(i, 1)) : s[i] != expected) return false;
  }
  return true;
}

// A field of the received text: a piece of it, and never holding a comma
// (a field ends at the first comma).
inline bool IsFieldOf(std::string_view text, std::string_view field) {
  return field.find(',') == std::string_view::npos && text.find(field) != std::string_view::npos;
}

// Empty when `u` obeys the rules for `text`; else the first rule it breaks.
inline std::string Violation(std::string_view text, const TDisplayUpdate& u) {
  if (u.FixText.has_value() != u.FixColor.has_value() ||
      u.FixText.has_value() != u.Satellites.has_value())
    return "fix state and satellites come together";
  if (u.FixText && !((*u.FixText == "已定位" && *u.FixColor == clGreen) ||
                     (*u.FixText == "尚未定位" && *u.FixColor == clRed)))
    return "fix text and colour are one of the two fixed pairs";
  if (u.Satellites && !IsFieldOf(text, *u.Satellites)) return "satellites are a field of the text";

  if (u.Latitude.has_value() != u.Longitude.has_value() ||
      u.Latitude.has_value() != u.Hemisphere.has_value())
    return "latitude, longitude and hemisphere come together";
  if (u.Latitude && !IsFieldOf(text, *u.Latitude)) return "latitude is a field of the text";
  if (u.Longitude && !IsFieldOf(text, *u.Longitude)) return "longitude is a field of the text";
  if (u.Hemisphere && *u.Hemisphere != "北半球 東半球" && *u.Hemisphere != "北半球 西半球" &&
      *u.Hemisphere != "南半球 東半球" && *u.Hemisphere != "南半球 西半球")
    return "hemisphere is one of the four fixed texts";

  if (u.LocalTime && u.Error) return "local time and error never both";
  if (u.Latitude.has_value() != (u.LocalTime || u.Error))
    return "a position comes with a local time or an error";
  if (u.LocalTime && !IsLocalTimeShape(*u.LocalTime)) return "local time is yyyy/mm/dd hh:mm:ss";
  if (u.Error) {
    constexpr std::string_view kTail = "' is not a valid date and time";
    const std::string_view e = *u.Error;
    if (e.size() < kTail.size() + 1 || e.front() != '\'' ||
        e.substr(e.size() - kTail.size()) != kTail)
      return "error is '<composed text>' is not a valid date and time";
    if (u.Remainder) return "an error ends the decode: no remainder";
  } else {
    if (!u.Remainder) return "without an error there is a remainder";
    if (u.Remainder->size() > text.size() ||
        text.substr(text.size() - u.Remainder->size()) != *u.Remainder)
      return "remainder is a suffix of the text";
  }
  return {};
}

}  // namespace update_properties
