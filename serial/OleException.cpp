#include "OleException.h"

#include <cstddef>
#include <utility>

namespace {

// A Unicode space: the separators (Zs, Zl, Zp) above ASCII, and U+0085.
bool IsUnicodeSpace(char32_t c) {
  return c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 ||
         c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// What ends a failure text without saying anything: ASCII blanks and
// controls, full stops, DEL, the C1 controls and Unicode spaces.
bool IsTrailingNoise(char32_t c) {
  return c <= U' ' || c == U'.' || (c >= 0x7f && c <= 0x9f) || IsUnicodeSpace(c);
}

// The character that ends text[0, end) and where it starts; a byte that is
// not the end of a well-formed UTF-8 sequence stands for itself as U+FFFD,
// which is never noise.
char32_t LastCharacter(const std::string& text, std::size_t end, std::size_t& start) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  start = end - 1;
  if (byte(start) < 0x80) return byte(start);
  std::size_t lead = start;
  while (lead > 0 && end - lead < 4 && (byte(lead) & 0xc0) == 0x80) --lead;
  const unsigned char first = byte(lead);
  const std::size_t length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 0;
  if (length != end - lead) return U'\uFFFD';
  char32_t c = first & (0x7f >> length);
  for (std::size_t i = lead + 1; i < end; ++i) c = (c << 6) | (byte(i) & 0x3f);
  // Overlong forms are not the characters they spell.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return U'\uFFFD';
  start = lead;
  return c;
}

}  // namespace

std::string CleanFailureText(std::string text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = 0;
    if (!IsTrailingNoise(LastCharacter(text, end, start))) break;
    end = start;
  }
  text.resize(end);
  return text;
}

void ThrowOleException(const std::string& message, std::shared_ptr<bool> seen) {
  throw EOleException(CleanFailureText(message), std::move(seen));
}
