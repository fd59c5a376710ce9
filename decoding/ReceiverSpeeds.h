#pragma once

// The line speeds receivers are set to, in baud, slowest first: the speeds
// the program, its tools and its simulator take.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

inline constexpr std::array<std::int32_t, 9> kReceiverSpeeds{600,   1200,  2400,  4800,  9600,
                                                             19200, 38400, 57600, 115200};

constexpr bool IsReceiverSpeed(std::int64_t baud) {
  return std::find(kReceiverSpeeds.begin(), kReceiverSpeeds.end(), baud) != kReceiverSpeeds.end();
}

// The listed speed `text` gives in decimal digits, as a command line takes
// it ("9600"); nothing for any other text, such as "9600 ", "+9600" or
// "0x2580".
inline std::optional<std::int32_t> ReceiverSpeedOf(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t baud = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, baud);
  if (error != std::errc() || stop != end || !IsReceiverSpeed(baud)) return std::nullopt;
  return static_cast<std::int32_t>(baud);
}
