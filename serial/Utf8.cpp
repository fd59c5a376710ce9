/*
 * Decodes one UTF-8 character by taking its length from the lead byte, gathering the payload bits,
 * then rejecting values that this length may not spell; `at` must be below text.size().
 */
#include "Utf8.h"

std::optional<TUtf8Character> Utf8CharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) return TUtf8Character{first, 1};
  const std::size_t length = first >= 0xf8   ? 0
                             : first >= 0xf0 ? 4
                             : first >= 0xe0 ? 3
                             : first >= 0xc0 ? 2
                                             : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask keeps the lead byte's payload: for the bytes C3 A9 it leaves 03, and the loop makes
  // (03 << 6) | 29 = E9, in hex.
  char32_t code = first & (0x7f >> length);
  for (std::size_t i = at + 1; i < at + length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  // Overlong forms are not the characters they spell.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    return std::nullopt;
  }
  return TUtf8Character{code, length};
}
