#pragma once

// The terminal interface's constant for each line speed the program takes.

#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "ReceiverSpeeds.h"

inline constexpr std::array<std::pair<std::int32_t, speed_t>, kReceiverSpeeds.size()>
    kTermiosSpeeds{{{600, B600},
                    {1200, B1200},
                    {2400, B2400},
                    {4800, B4800},
                    {9600, B9600},
                    {19200, B19200},
                    {38400, B38400},
                    {57600, B57600},
                    {115200, B115200}}};

constexpr bool EachSpeedHasItsConstant() {
  std::size_t i = 0;
  for (const auto& entry : kTermiosSpeeds) {
    if (entry.first != kReceiverSpeeds.at(i++)) return false;
  }
  return true;
}
static_assert(EachSpeedHasItsConstant(), "the speeds the program takes, in their order");

// Nothing for a speed the program does not take: never B0, which on a
// terminal hangs the line up.
constexpr std::optional<speed_t> TermiosSpeed(std::int32_t baud) {
  for (const auto& [speed, constant] : kTermiosSpeeds) {
    if (speed == baud) return constant;
  }
  return std::nullopt;
}
