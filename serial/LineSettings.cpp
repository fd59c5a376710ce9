/*
 * Settings text goes to a TLineSettings through ParseSettings and back through Text. ParseSettings
 * splits the text at its commas and checks the fields from left to right, so the first bad one is
 * the one reported. The data bits have to be stored before the stop bits are read, since 1.5
 * depends on them. A value is used right after its check, which relies on ThrowOleException
 * leaving the function.
 */
#include "LineSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "OleException.h"
#include "ReceiverSpeeds.h"

namespace {

std::string BaudRateList() {
  std::string rates;
  for (const std::int32_t rate : kReceiverSpeeds) {
    if (!rates.empty()) rates += ", ";
    rates += std::to_string(rate);
  }
  return rates;
}

// The fields are views into `text`, which must outlive them. Empty fields are kept, so n commas
// give n + 1 fields: "600,n,8,1," has five and is refused by the count in ParseSettings.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t comma; (comma = text.find(',')) != std::string_view::npos;) {
    fields.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields.push_back(text);
  return fields;
}

std::string_view Trimmed(std::string_view field) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const std::size_t first = field.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return field.substr(first, field.find_last_not_of(kBlanks) - first + 1);
}

// A whole field as a decimal number, with an optional sign.
std::optional<std::int32_t> Number(std::string_view field) {
  // std::from_chars takes a minus sign but no plus, so a plus is removed first.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // std::from_chars stops at the first character it cannot use and still reports success, so the
  // end is compared too: "8x" reads 8, stops at the x and is refused. A number too large for 32
  // bits comes back as an error.
  if (error != std::errc() || end != field.data() + field.size() || field.empty()) {
    return std::nullopt;
  }
  return value;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

TLineSettings ParseSettings(const std::string& text) {
  const std::vector<std::string_view> fields = Fields(text);
  const std::string quoted = Quoted(text);
  if (fields.size() != 4) {
    ThrowOleException("Invalid Settings " + quoted +
                      ": give the baud rate, parity, data bits and stop bits separated by "
                      "commas, as in \"600,n,8,1\"");
  }
  TLineSettings s;

  const std::string_view baudText = Trimmed(fields[0]);
  const std::optional<std::int32_t> baud = Number(baudText);
  if (!baud || !IsReceiverSpeed(*baud)) {
    ThrowOleException("Invalid baud rate " + Quoted(baudText) + " in Settings " + quoted +
                      ": use one of " + BaudRateList());
  }
  s.Baud = *baud;

  const std::string_view parityGiven = Trimmed(fields[1]);
  std::string parityText(parityGiven);
  // Only A to Z are changed, whatever the locale; parityGiven keeps the user's own spelling for
  // the message.
  std::transform(parityText.begin(), parityText.end(), parityText.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  using TParity = TLineSettings::TParity;
  constexpr std::array kParities{TParity::None, TParity::Even, TParity::Odd, TParity::Mark,
                                 TParity::Space};
  // Each TParity value is its own letter, so the cast gives the character to compare. The size is
  // tested first, so that an empty field is not indexed and "none" does not pass as "n".
  const auto parity = std::find_if(kParities.begin(), kParities.end(), [&](TParity p) {
    return parityText.size() == 1 && parityText[0] == static_cast<char>(p);
  });
  if (parity == kParities.end()) {
    ThrowOleException("Invalid parity " + Quoted(parityGiven) + " in Settings " + quoted +
                      ": use n (none), e (even), o (odd), m (mark) or s (space)");
  }
  s.Parity = *parity;

  const std::string_view dataText = Trimmed(fields[2]);
  const std::optional<std::int32_t> dataBits = Number(dataText);
  if (!dataBits || *dataBits < 5 || *dataBits > 8) {
    ThrowOleException("Invalid data bits " + Quoted(dataText) + " in Settings " + quoted +
                      ": use 5, 6, 7 or 8");
  }
  s.DataBits = *dataBits;

  const std::string_view stopText = Trimmed(fields[3]);
  using TStopBits = TLineSettings::TStopBits;
  // Stop bits are compared as text, so "+1" and "1.0" are refused, while "+8" passes as data bits
  // through Number.
  if (stopText == "1") {
    s.StopBits = TStopBits::One;
  } else if (stopText == "2") {
    s.StopBits = TStopBits::Two;
  } else if (stopText == "1.5") {
    // A UART frames 1.5 stop bits only around 5-bit characters.
    if (s.DataBits != 5) {
      ThrowOleException("Invalid Settings " + quoted + ": 1.5 stop bits go only with 5 data bits");
    }
    s.StopBits = TStopBits::OneAndHalf;
  } else {
    ThrowOleException("Invalid stop bits " + Quoted(stopText) + " in Settings " + quoted +
                      ": use 1, 1.5 or 2");
  }

  return s;
}

std::string TLineSettings::Text() const {
  const char* stop = "1";
  if (StopBits == TStopBits::OneAndHalf) stop = "1.5";
  if (StopBits == TStopBits::Two) stop = "2";
  // The cast to char appends the parity's letter. Baud 600, None, 8 and One give "600,n,8,1".
  return std::to_string(Baud) + ',' + static_cast<char>(Parity) + ',' + std::to_string(DataBits) +
         ',' + stop;
}

// The speed is taken as given, without the check against the receiver speeds that ParseSettings
// makes.
TLineSettings TLineSettings::AtSpeed(std::int32_t baud) const {
  TLineSettings s = *this;
  s.Baud = baud;
  return s;
}
