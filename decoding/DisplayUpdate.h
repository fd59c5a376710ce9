#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Sky.h"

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

  // The reading for any receiver only; the default reading leaves them
  // absent. Texts as sent, but Speed (km/h, one decimal) and FixMode
  // ("2D", "3D", "無").
  std::optional<std::string> Altitude;
  std::optional<std::string> Speed;
  std::optional<std::string> Course;
  std::optional<std::string> FixMode;
  std::optional<std::string> Pdop;
  std::optional<std::string> Hdop;
  std::optional<std::string> Vdop;
  // The 1-based number of the read that brought the first fixed GGA.
  std::optional<std::string> FirstFix;
  // Present from the first whole GSV group on; empty when nothing is in view.
  std::optional<TSky> InView;

  friend bool operator==(const TDisplayUpdate&, const TDisplayUpdate&) = default;
};
