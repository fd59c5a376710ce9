#pragma once

#include <cstdint>
#include <string>

// The line settings of the serial control's Settings property.
struct TLineSettings {
  enum class TParity : char { None = 'n', Even = 'e', Odd = 'o', Mark = 'm', Space = 's' };
  enum class TStopBits { One, OneAndHalf, Two };

  std::int32_t Baud = 9600;
  TParity Parity = TParity::None;
  int DataBits = 8;
  TStopBits StopBits = TStopBits::One;
  // The settings as text in normal form ("600,n,8,1"), as Settings reads back.
  [[nodiscard]] std::string Text() const;
  // The same settings at another line speed.
  [[nodiscard]] TLineSettings AtSpeed(std::int32_t baud) const;

  bool operator==(const TLineSettings&) const = default;
};

// Parses Settings text: baud rate, parity (n, e, o, m or s, either case),
// data bits (5 to 8) and stop bits (1, 1.5 or 2), separated by commas, with
// blanks allowed around each field; 1.5 stop bits only with 5 data bits.
// Throws EOleException with a message for the user when the text is not valid.
TLineSettings ParseSettings(const std::string& text);
