#pragma once

#include <string_view>

// The program's own texts for the readings (UTF-8), the same for every way of
// reading the receiver.

inline constexpr std::string_view kFixed = "已定位";
inline constexpr std::string_view kNotFixed = "尚未定位";

// "北半球" when the N/S field is exactly "N", else "南半球"; then " 西半球" when
// the E/W field is exactly "W", else " 東半球".
constexpr std::string_view HemisphereText(std::string_view northSouth, std::string_view eastWest) {
  if (northSouth == "N") return eastWest == "W" ? "北半球 西半球" : "北半球 東半球";
  return eastWest == "W" ? "南半球 西半球" : "南半球 東半球";
}
