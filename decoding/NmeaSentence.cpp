/*
 * Validates a line once in Read; Talker and Fields then cut the accepted text without copying, so
 * the line's bytes must outlive the sentence and its views.
 */
#include "NmeaSentence.h"

#include <algorithm>

namespace {

// The value of a hexadecimal digit in either case; -1 for any other byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsAddressCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

//   $GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51
std::optional<TNmeaSentence> TNmeaSentence::Read(std::string_view line) {
  const std::size_t dollar = line.rfind('$');
  if (dollar == std::string_view::npos) return std::nullopt;
  const std::string_view text = line.substr(dollar + 1);
  // The size is tested first, as indexes counted back from the end would wrap on a shorter text.
  if (text.size() < 3 || text[text.size() - 3] != '*') return std::nullopt;
  const int high = HexValue(text[text.size() - 2]);
  const int low = HexValue(text[text.size() - 1]);
  if (high < 0 || low < 0) return std::nullopt;

  const std::string_view body = text.substr(0, text.size() - 3);
  // The length 2 is explicit because a view built from the literal alone would stop before the
  // NUL.
  if (body.find_first_of(std::string_view("*\0", 2)) != std::string_view::npos) return std::nullopt;
  if (NmeaChecksum(body) != static_cast<unsigned>(high * 16 + low)) return std::nullopt;

  // Without a comma, find gives npos and min makes the whole body the address, with no fields.
  const std::size_t addressEnd = std::min(body.find(','), body.size());
  const std::string_view address = body.substr(0, addressEnd);
  if (address.empty()) return std::nullopt;
  for (const char c : address)
    if (!IsAddressCharacter(c)) return std::nullopt;
  return TNmeaSentence(address, body.substr(addressEnd));
}

std::string_view TNmeaSentence::Talker() const {
  return address_.substr(0, address_.front() == 'P' ? 1 : 2);
}

std::size_t TNmeaSentence::Fields(std::span<std::string_view> out) const {
  std::size_t count = 0;
  auto put = [&](std::string_view field) {
    // Counting goes on once out is full; slots past the count are left untouched.
    if (count < out.size()) out[count] = field;
    ++count;
  };
  put(address_);
  std::string_view rest = fields_;
  while (!rest.empty()) {
    // rest starts at a comma on each pass, so ",A," gives "A" and then an empty last field.
    rest.remove_prefix(1);  // the comma before the field
    const std::size_t comma = rest.find(',');
    put(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
  }
  return count;
}
