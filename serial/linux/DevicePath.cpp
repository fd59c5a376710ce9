/*
 * Turns a device name into the path to open and, separately, into displayable text; the path keeps
 * the original bytes.
 */
#include "DevicePath.h"

#include <cstddef>
#include <optional>

#include "Utf8.h"

std::string SystemLocation(const std::string& name) {
  if (name.starts_with('/') || name.starts_with("./") || name.starts_with("../")) return name;
  return "/dev/" + name;
}

std::string NameAsText(const std::string& name) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    if (const std::optional<TUtf8Character> c = Utf8CharacterAt(name, at)) {
      text.append(name, at, c->Length);
      at += c->Length;
    } else {
      // Moving on by a single byte lets decoding resume at the next one: a cut-short E2 82 becomes
      // two U+FFFD.
      text += "\xef\xbf\xbd";
      ++at;
    }
  }
  return text;
}
