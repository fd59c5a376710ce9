#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// The checksum of a sentence: the XOR of every byte of `body`, the text
// between '$' and '*'.
//
//   NmeaChecksum("GPGSV,1,1,00") == 0x79
constexpr unsigned NmeaChecksum(std::string_view body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  return sum;
}

// One whole NMEA 0183 sentence of any kind, as views into the line it was read
// from:
//
//   $GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A*71
//    ^address ^fields, each after a comma                           ^checksum
class TNmeaSentence {
 public:
  // The sentence `line` (without its line end) holds from its last '$' on:
  // '$', an address of upper-case letters and digits, fields each after a
  // comma, '*' and two hexadecimal digits in either case equal to the XOR of
  // every byte between '$' and '*', and nothing after them. Nothing when that
  // text is not such a sentence, or holds a NUL.
  static std::optional<TNmeaSentence> Read(std::string_view line);

  // "GNRMC", "PGRMZ", "PUBX".
  [[nodiscard]] std::string_view Address() const { return address_; }
  // "GN"; "P" for a maker's own sentence.
  [[nodiscard]] std::string_view Talker() const;
  // What follows the talker: "RMC"; "GRMZ" and "UBX" for a maker's own.
  [[nodiscard]] std::string_view Type() const { return address_.substr(Talker().size()); }

  // Fills `out` with the sentence's first fields, the address counting as the
  // first, and says how many fields the sentence has in all.
  std::size_t Fields(std::span<std::string_view> out) const;

 private:
  TNmeaSentence(std::string_view address, std::string_view fields)
      : address_(address), fields_(fields) {}

  std::string_view address_;
  std::string_view fields_;  // from the comma after the address to the '*'
};
