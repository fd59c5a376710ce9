// Any bytes, in reads of any sizes, through TSentenceReader. Nothing may crash;
// the text carried from read to read stays within kMaxSentence; each read's
// Remainder holds bytes of that read only, in order, and no NUL; Error is never
// set; every satellites, latitude and longitude shown is that field of a line
// whose checksum holds, found here apart from the reader; and the reads show
// what one read of all the bytes shows.
//
// The first input byte says how many read sizes follow (its value modulo 9),
// each byte one size (its value plus 1); the reads take the rest in turn.
// With no sizes, the rest is one read.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "NmeaSentence.h"
#include "SentenceReader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The fields of every line (ended by a line feed) that holds, from its last
// '$' on, '$', text, '*' and two hexadecimal digits equal to the XOR of that
// text, with a carriage return before the line feed dropped.
std::vector<std::vector<std::string_view>> CheckedLines(std::string_view bytes) {
  std::vector<std::vector<std::string_view>> lines;
  std::size_t start = 0;
  for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos;
       start = lf + 1, lf = bytes.find('\n', start)) {
    std::string_view line = bytes.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t dollar = line.rfind('$');
    if (dollar == std::string_view::npos || line.size() - dollar < 4) continue;
    const std::string_view text = line.substr(dollar + 1, line.size() - dollar - 4);
    const std::string_view given = line.substr(line.size() - 3);
    const unsigned sum = NmeaChecksum(text);
    char hex[4];
    std::snprintf(hex, sizeof hex, "*%02X", sum);
    char lower[4];
    std::snprintf(lower, sizeof lower, "*%02x", sum);
    if (given != hex && given != lower) continue;
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
      const std::size_t comma = text.find(',', from);
      fields.push_back(text.substr(from, comma - from));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    lines.push_back(std::move(fields));
  }
  return lines;
}

// Field `index` of every checked line whose address ends in `type`.
std::set<std::string_view> FieldsOf(const std::vector<std::vector<std::string_view>>& lines,
                                    std::string_view type, std::size_t index) {
  std::set<std::string_view> found;
  for (const auto& fields : lines) {
    const std::string_view address = fields.front();
    if (fields.size() > index && address.size() >= type.size() &&
        address.substr(address.size() - type.size()) == type)
      found.insert(fields[index]);
  }
  return found;
}

bool IsSubsequence(std::string_view part, std::string_view of) {
  std::size_t at = 0;
  for (const char c : part) {
    at = of.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  std::size_t count = static_cast<unsigned char>(input.front()) % 9;
  input.remove_prefix(1);
  std::vector<std::size_t> sizes;
  for (; count > 0 && !input.empty(); --count) {
    sizes.push_back(static_cast<unsigned char>(input.front()) + 1U);
    input.remove_prefix(1);
  }
  if (sizes.empty()) sizes.push_back(input.size());

  TSentenceReader reader;
  TDisplayUpdate shown;
  for (std::size_t at = 0, i = 0; at < input.size(); at += sizes[i], i = (i + 1) % sizes.size()) {
    const std::string_view read = input.substr(at, sizes[i]);
    const TDisplayUpdate u = reader.Read(read);
    if (reader.Carried() > kMaxSentence) Fail("carried text beyond its bound");
    if (!u.Remainder) Fail("no Remainder after a read");
    if (u.Remainder->find('\0') != std::string::npos) Fail("a NUL in Remainder");
    if (!IsSubsequence(*u.Remainder, read)) Fail("Remainder holds more than bytes of its read");
    if (u.Error) Fail("Error set");
    ShowUpdate(shown, u);
  }

  const auto lines = CheckedLines(input);
  if (shown.Satellites && FieldsOf(lines, "GGA", 7).count(*shown.Satellites) == 0)
    Fail("satellites from no checked GGA line");
  if (shown.Latitude && FieldsOf(lines, "RMC", 3).count(*shown.Latitude) == 0)
    Fail("latitude from no checked RMC line");
  if (shown.Longitude && FieldsOf(lines, "RMC", 5).count(*shown.Longitude) == 0)
    Fail("longitude from no checked RMC line");

  TSentenceReader whole;
  TDisplayUpdate once = whole.Read(input);
  once.Remainder = shown.Remainder;
  if (once != shown) Fail("the reads show other than one read of it all");
  return 0;
}
