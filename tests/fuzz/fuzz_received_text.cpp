// The text Memo1 shows for any bytes a serial read can return. ReceivedText
// must leave no carriage return, make exactly one line break of each
// carriage return, line feed and pair, and, for valid UTF-8 (the fuzzer runs
// in the C locale, where received bytes are taken as UTF-8), give back the
// very bytes with those breaks made line feeds.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ReceivedText.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "%s; input of %zu bytes:", what, bytes.size());
  for (unsigned char c : bytes) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xe0) == 0xc0) {
      length = 2, c = b & 0x1f, least = 0x80;
    } else if ((b & 0xf0) == 0xe0) {
      length = 3, c = b & 0x0f, least = 0x800;
    } else if ((b & 0xf8) == 0xf0) {
      length = 4, c = b & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      c = (c << 6) | (next & 0x3f);
    }
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// The bytes with every CR LF pair and every other CR made one LF.
std::string Breaks(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString text = ReceivedText(bytes);
  if (text.contains(QLatin1Char('\r'))) Fail("a carriage return is left", bytes);

  const std::string expected = Breaks(bytes);
  const auto lineFeeds = static_cast<qsizetype>(std::count(expected.begin(), expected.end(), '\n'));
  if (text.count(QLatin1Char('\n')) != lineFeeds) Fail("line breaks lost or added", bytes);

  if (IsValidUtf8(bytes)) {
    const QByteArray back = text.toUtf8();
    if (std::string_view(back.constData(), static_cast<std::size_t>(back.size())) != expected) {
      Fail("valid UTF-8 does not come back as it was", bytes);
    }
  }
  return 0;
}
