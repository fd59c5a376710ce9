#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A colour as the window paints it.
struct TColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clGreen{0, 128, 0};
inline constexpr TColor clRed{255, 0, 0};

// What one decoding pass tells the window to show. An absent field leaves its
// reading unchanged; a present one is written, also when it is empty.
//
// FixText and Hemisphere hold the program's own texts (UTF-8). Satellites,
// Latitude, Longitude, Remainder and Error carry bytes of the received text as
// they came, so they may hold any byte but NUL.
struct TDisplayUpdate {
  std::optional<std::string> FixText;
  std::optional<TColor> FixColor;
  std::optional<std::string> Satellites;
  std::optional<std::string> Latitude;
  std::optional<std::string> Longitude;
  std::optional<std::string> Hemisphere;
  std::optional<std::string> LocalTime;
  std::optional<std::string> Remainder;
  std::optional<std::string> Error;

  friend bool operator==(const TDisplayUpdate&, const TDisplayUpdate&) = default;
};
