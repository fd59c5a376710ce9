#include "SentenceReader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "LocalTimeStamp.h"
#include "NmeaSentence.h"
#include "ReadingTexts.h"

namespace {

// A fix: GPS, differential, PPS, RTK fixed, RTK float.
bool IsFixed(std::string_view quality) {
  return quality.size() == 1 && quality[0] >= '1' && quality[0] <= '5';
}

// Knots in km/h with one decimal: × 1.852, worked on the decimal digits so
// that a half is a half, and rounded away from zero. Nothing when `knots` is
// not a decimal number.
//
//   "0.25" → "0.5", "1.35" → "2.5", "12" → "22.2"
std::optional<std::string> KilometresPerHour(std::string_view knots) {
  std::vector<int> digits;  // least significant first
  std::size_t decimals = 0;
  bool point = false;
  for (const char c : knots) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  std::reverse(digits.begin(), digits.end());
  if (digits.empty()) return std::nullopt;
  // × 1852, which leaves decimals + 3 decimal places.
  std::vector<int> product;
  product.reserve(digits.size() + 5);
  int carry = 0;
  for (const int digit : digits) {
    const int value = digit * 1852 + carry;
    product.push_back(value % 10);
    carry = value / 10;
  }
  for (; carry > 0; carry /= 10) product.push_back(carry % 10);
  // Keep one decimal place; the first digit dropped decides.
  const std::size_t dropped = decimals + 2;
  product.resize(std::max(product.size(), dropped + 2), 0);
  carry = product[dropped - 1] >= 5 ? 1 : 0;
  std::vector<int> kept(product.begin() + static_cast<std::ptrdiff_t>(dropped), product.end());
  for (int& digit : kept) {
    digit += carry;
    carry = digit / 10;
    digit %= 10;
  }
  if (carry > 0) kept.push_back(carry);
  while (kept.size() > 2 && kept.back() == 0) kept.pop_back();
  std::string text;
  for (auto digit = kept.rbegin(); digit != kept.rend(); ++digit) {
    if (digit + 1 == kept.rend()) text.push_back('.');
    text.push_back(static_cast<char>('0' + *digit));
  }
  return text;
}

// ReadRmc writes a sentence's readings into the update; false, and the
// sentence is not used, when it has fewer fields than the reading takes.
//
//   $GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A*71
bool ReadRmc(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  // identifier, time, status, latitude, N/S, longitude, E/W, speed, course, date
  std::array<std::string_view, 10> f;
  if (sentence.Fields(f) < f.size()) return false;
  if (f[2] != "A") return true;
  update.Latitude = f[3];
  update.Longitude = f[5];
  update.Hemisphere = HemisphereText(f[4], f[6]);
  if (std::optional<std::string> speed = KilometresPerHour(f[7])) update.Speed = std::move(speed);
  if (!f[8].empty()) update.Course = f[8];
  try {
    update.LocalTime = MakeLocalTime(f[9], f[1]);
  } catch (const EConvertError&) {
    // The local time shown stays as it was.
  }
  return true;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Whether a line's text from its '$' can be a sentence this reading uses: a
// talker of two upper-case letters, not a maker's 'P', then GGA, RMC, GSV or
// GSA and a comma. Looked at first, as most sentences are none of these and their
// checksums need not be worked out.
bool MayBeUsed(std::string_view text) {
  if (text.size() < 7 || text[6] != ',') return false;
  const std::string_view type = text.substr(3, 3);
  return IsUpper(text[1]) && text[1] != 'P' && IsUpper(text[2]) &&
         (type == "GGA" || type == "RMC" || type == "GSV" || type == "GSA");
}

// Label3 cannot show a NUL.
void AppendWithoutNul(std::string& out, std::string_view bytes) {
  for (std::size_t nul = 0; (nul = bytes.find('\0')) != std::string_view::npos;
       bytes.remove_prefix(nul + 1))
    out.append(bytes.substr(0, nul));
  out.append(bytes);
}

}  // namespace

// Writes the GGA's readings into the update; false, and the sentence is not
// used, when it has fewer fields than the reading takes.
//
//   $GNGGA,001052.00,4404.14081,N,12118.85894,W,1,12,0.98,1112.8,M,-21.3,M,,*49
bool TSentenceReader::ReadGga(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  // identifier, time, latitude, N/S, longitude, E/W, quality, satellites,
  // HDOP, altitude
  std::array<std::string_view, 10> f;
  const std::size_t count = sentence.Fields(f);
  if (count < 8) return false;
  const bool fixed = IsFixed(f[6]);
  update.FixText = fixed ? kFixed : kNotFixed;
  update.FixColor = fixed ? clGreen : clRed;
  update.Satellites = f[7];
  if (!fixed) return true;
  if (count >= f.size() && !f[9].empty()) update.Altitude = f[9];
  if (!fixed_) update.FirstFix = std::to_string(reads_);
  fixed_ = true;
  return true;
}

// Writes the fix mode and the DOPs into the update, and gives the sky its
// used list; false, and the sentence is not used, when it has fewer fields
// than that takes. `before`: the key of the line before, when it was a used
// GSA.
//
//   $GNGSA,A,3,80,71,73,79,69,,,,,,,,1.71,0.98,1.40,2*0A
bool TSentenceReader::ReadGsa(const TNmeaSentence& sentence, TDisplayUpdate& update,
                              std::optional<TSystem> before) {
  // identifier, selection, mode, 12 satellites, PDOP, HDOP, VDOP, system ID
  std::array<std::string_view, 19> f;
  const std::size_t count = sentence.Fields(f);
  if (count < 18) return false;
  update.FixMode = f[2] == "2" ? "2D" : f[2] == "3" ? "3D" : "無";
  const auto asSent = [](std::optional<std::string>& reading, std::string_view field) {
    if (!field.empty()) reading = field;
  };
  asSent(update.Pdop, f[15]);
  asSent(update.Hdop, f[16]);
  asSent(update.Vdop, f[17]);
  const TSystem key = GsaKey(count > 18 ? f[18] : std::string_view{}, sentence.Talker());
  sky_.ReadUsed(key, std::span(f).subspan(3, 12), before == key, reads_);
  lastGsa_ = key;
  return true;
}

bool TSentenceReader::Apply(const TNmeaSentence& sentence, TDisplayUpdate& update,
                            std::optional<TSystem> before) {
  const std::string_view type = sentence.Type();
  if (type == "GGA") return ReadGga(sentence, update);
  if (type == "RMC") return ReadRmc(sentence, update);
  if (type == "GSV") return sky_.ReadGsv(sentence, reads_);
  return ReadGsa(sentence, update, before);
}

TDisplayUpdate TSentenceReader::Read(std::string_view received) {
  ++reads_;
  TDisplayUpdate update;
  std::string unused;
  unused.reserve(received.size());  // one allocation, however the read is cut up
  const auto keep = [&](std::size_t from, std::size_t to) {
    AppendWithoutNul(unused, received.substr(from, to - from));
  };
  const std::size_t waiting = lines_.Join(received, [&](const TJoinedLine& line) {
    const auto sentence =
        MayBeUsed(line.Sentence) ? TNmeaSentence::Read(line.Sentence) : std::nullopt;
    // A run of GSA lines ends at any other line.
    const std::optional<TSystem> before = std::exchange(lastGsa_, std::nullopt);
    const bool used = sentence && Apply(*sentence, update, before);
    keep(line.Begin, used ? line.Dollar : line.End);
  });
  keep(waiting, received.size());
  update.Remainder = std::move(unused);
  sky_.Age(reads_);
  if (sky_.Known()) update.InView = sky_.InView();
  return update;
}

void ShowUpdate(TDisplayUpdate& shown, const TDisplayUpdate& update) {
  const auto over = [](auto& field, const auto& value) {
    if (value) field = value;
  };
  over(shown.FixText, update.FixText);
  over(shown.FixColor, update.FixColor);
  over(shown.Satellites, update.Satellites);
  over(shown.Latitude, update.Latitude);
  over(shown.Longitude, update.Longitude);
  over(shown.Hemisphere, update.Hemisphere);
  over(shown.LocalTime, update.LocalTime);
  over(shown.Remainder, update.Remainder);
  over(shown.Error, update.Error);
  over(shown.Altitude, update.Altitude);
  over(shown.Speed, update.Speed);
  over(shown.Course, update.Course);
  over(shown.FixMode, update.FixMode);
  over(shown.Pdop, update.Pdop);
  over(shown.Hdop, update.Hdop);
  over(shown.Vdop, update.Vdop);
  over(shown.FirstFix, update.FirstFix);
  over(shown.InView, update.InView);
}
