#include "DevicePath.h"

#include <cstddef>

std::string SystemLocation(const std::string& name) {
  if (name.starts_with('/') || name.starts_with("./") || name.starts_with("../")) return name;
  return "/dev/" + name;
}

namespace {

// The length of the well-formed UTF-8 character at text[at], or 0.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  char32_t c = 0;
  if (first >= 0xc2 && first <= 0xdf) {
    length = 2;
    c = first & 0x1f;
  } else if (first >= 0xe0 && first <= 0xef) {
    length = 3;
    c = first & 0x0f;
  } else if (first >= 0xf0 && first <= 0xf4) {
    length = 4;
    c = first & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = at + 1; i < at + length; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3f);
  }
  // Overlong forms, surrogates and what lies beyond Unicode are no characters.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string NameAsText(const std::string& name) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = CharacterLength(name, at);
    if (length == 0) {
      text += "\xef\xbf\xbd";
      ++at;
    } else {
      text.append(name, at, length);
      at += length;
    }
  }
  return text;
}
