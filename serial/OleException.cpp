#include "OleException.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "Utf8.h"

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

}  // namespace

std::string CleanFailureText(std::string text) {
  // A byte that starts no well-formed character is never noise.
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<TUtf8Character> c = Utf8CharacterAt(text, at);
    at += c ? c->Length : 1;
    if (!c || !IsTrailingNoise(c->Code)) end = at;
  }
  text.resize(end);
  return text;
}

void ThrowOleException(const std::string& message, std::shared_ptr<bool> seen) {
  throw EOleException(CleanFailureText(message), std::move(seen));
}
