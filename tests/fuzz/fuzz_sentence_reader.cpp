// Any bytes, in reads of any sizes, through TSentenceReader. Nothing may crash;
// the text carried from read to read stays within kMaxSentence; each read's
// Remainder holds bytes of that read only, in order, and no NUL; Error is never
// set; every satellites, latitude, longitude, altitude, course and DOP shown
// is that field of a line whose checksum holds, found here apart from the
// reader, and so is every satellite in view (a block of a GSV line of its
// talker) and every one shown used (its number in a GSA line); the sky holds
// no more satellites than the GSV lines brought; and the reads show what one
// read of all the bytes shows, but for the read of the first fix and the sky,
// which count reads.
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
    unsigned sum = 0;
    for (const char c : text) sum ^= static_cast<unsigned char>(c);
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

// A satellite's number as the reader compares them; -1 when it is none.
int Number(std::string_view id) {
  if (id.empty() || id.size() > 3) return -1;
  int n = 0;
  for (const char c : id) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Whether a checked GSV line of the satellite's talker holds it as one of its
// blocks, with its signal ID when it has one.
bool FromGsv(const std::vector<std::vector<std::string_view>>& lines, const TSatellite& s) {
  for (const auto& f : lines) {
    if (f.front() != s.Talker + "GSV" || f.size() < 4) continue;
    const std::size_t after = f.size() - 4;
    if (after % 4 > 1 || (after % 4 == 1 ? f.back() : std::string_view{}) != s.Signal) continue;
    for (std::size_t b = 4; b + 4 <= 4 + after; b += 4)
      if (f[b] == s.Id && f[b + 1] == s.Elevation && f[b + 2] == s.Azimuth && f[b + 3] == s.Snr)
        return true;
  }
  return false;
}

// Whether a checked GSA line lists the satellite's number.
bool InGsa(const std::vector<std::vector<std::string_view>>& lines, const TSatellite& s) {
  for (const auto& f : lines) {
    const std::string_view address = f.front();
    if (f.size() < 18 || address.size() < 3 || address.substr(address.size() - 3) != "GSA")
      continue;
    for (std::size_t i = 3; i < 15; ++i)
      if (Number(f[i]) >= 0 && Number(f[i]) == Number(s.Id)) return true;
  }
  return false;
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
  if (shown.Altitude && FieldsOf(lines, "GGA", 9).count(*shown.Altitude) == 0)
    Fail("altitude from no checked GGA line");
  if (shown.Course && FieldsOf(lines, "RMC", 8).count(*shown.Course) == 0)
    Fail("course from no checked RMC line");
  if (shown.Pdop && FieldsOf(lines, "GSA", 15).count(*shown.Pdop) == 0)
    Fail("PDOP from no checked GSA line");
  if (shown.Hdop && FieldsOf(lines, "GSA", 16).count(*shown.Hdop) == 0)
    Fail("HDOP from no checked GSA line");
  if (shown.Vdop && FieldsOf(lines, "GSA", 17).count(*shown.Vdop) == 0)
    Fail("VDOP from no checked GSA line");
  if (shown.InView) {
    std::size_t blocks = 0;
    for (const auto& f : lines) {
      const std::string_view address = f.front();
      if (address.size() >= 3 && address.substr(address.size() - 3) == "GSV")
        blocks += f.size() / 4;
    }
    if (shown.InView->size() > blocks) Fail("more satellites in view than GSV blocks came");
    for (const TSatellite& satellite : *shown.InView) {
      if (!FromGsv(lines, satellite)) Fail("a satellite in view from no checked GSV line");
      if (satellite.Used && !InGsa(lines, satellite))
        Fail("a satellite used by no checked GSA line");
    }
  }

  TSentenceReader whole;
  TDisplayUpdate once = whole.Read(input);
  once.Remainder = shown.Remainder;
  once.FirstFix = shown.FirstFix;
  once.InView = shown.InView;
  if (once != shown) Fail("the reads show other than one read of it all");
  return 0;
}
