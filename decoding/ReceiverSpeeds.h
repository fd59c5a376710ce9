#pragma once

// The line speeds receivers are set to, in baud, slowest first: the speeds
// the program, its tools and its simulator take.

#include <algorithm>
#include <array>
#include <cstdint>

inline constexpr std::array<std::int32_t, 9> kReceiverSpeeds{600,   1200,  2400,  4800,  9600,
                                                             19200, 38400, 57600, 115200};

constexpr bool IsReceiverSpeed(std::int64_t baud) {
  return std::find(kReceiverSpeeds.begin(), kReceiverSpeeds.end(), baud) != kReceiverSpeeds.end();
}
