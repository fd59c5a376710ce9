#pragma once

// Reading UTF-8 text that may not be well formed: names and failure texts
// that come from the system or the user.

#include <cstddef>
#include <optional>
#include <string_view>

struct TUtf8Character {
  char32_t Code = 0;
  std::size_t Length = 0;
};

// The well-formed character that starts at text[at]; nothing for a byte that
// starts none (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, or cut short).
std::optional<TUtf8Character> Utf8CharacterAt(std::string_view text, std::size_t at);
