/*
 * Finds where a device name given by the user leads and makes such a name printable, keeping the
 * raw bytes for the system apart from the text for the user.
 */
#include "DevicePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Utf8.h"

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> scratch(16384);
  if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found ||
      found->pw_dir == nullptr) {
    return {};
  }
  // Copied into the returned string before `scratch`, which holds it, goes away.
  return found->pw_dir;
}

std::string SystemLocation(const std::string& name, const std::string& home) {
  if (name.starts_with('/') || name.starts_with("./") || name.starts_with("../")) return name;
  if (name == "~" || name.starts_with("~/")) {
    // As the shell would leave it: from the working folder.
    if (home.empty()) return name;
    // With home /home/ann, "~/gps" becomes /home/ann/gps and "~" alone becomes /home/ann.
    return home + name.substr(1);
  }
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
      text += "\xef\xbf\xbd";
      // One byte at a time, so a good character right after a bad byte is kept.
      ++at;
    }
  }
  return text;
}
