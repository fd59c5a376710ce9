#include "SentenceReader.h"

#include <array>
#include <string>

#include "LocalTimeStamp.h"
#include "NmeaSentence.h"
#include "ReadingTexts.h"

namespace {

// ReadGga and ReadRmc write a sentence's readings into the update; false, and
// the sentence is not used, when it has fewer fields than the reading takes.
//
//   $GNGGA,001052.00,4404.14081,N,12118.85894,W,1,12,0.98,1112.8,M,-21.3,M,,*49
bool ReadGga(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  // identifier, time, latitude, N/S, longitude, E/W, quality, satellites
  std::array<std::string_view, 8> f;
  if (sentence.Fields(f) < f.size()) return false;
  const std::string_view quality = f[6];
  // GPS, differential, PPS, RTK fixed, RTK float.
  const bool fixed = quality.size() == 1 && quality[0] >= '1' && quality[0] <= '5';
  update.FixText = fixed ? kFixed : kNotFixed;
  update.FixColor = fixed ? clGreen : clRed;
  update.Satellites = f[7];
  return true;
}

//   $GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A*71
bool ReadRmc(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  // identifier, time, status, latitude, N/S, longitude, E/W, speed, course, date
  std::array<std::string_view, 10> f;
  if (sentence.Fields(f) < f.size()) return false;
  if (f[2] != "A") return true;
  update.Latitude = f[3];
  update.Longitude = f[5];
  update.Hemisphere = HemisphereText(f[4], f[6]);
  try {
    update.LocalTime = MakeLocalTime(f[9], f[1]);
  } catch (const EConvertError&) {
    // The local time shown stays as it was.
  }
  return true;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Whether a line's text from its '$' can be a sentence this reading uses: a
// talker of two upper-case letters, not a maker's 'P', then GGA or RMC and a
// comma. Looked at first, as most sentences are none of these and their
// checksums need not be worked out.
bool MayBeUsed(std::string_view text) {
  if (text.size() < 7 || text[6] != ',') return false;
  const std::string_view type = text.substr(3, 3);
  return IsUpper(text[1]) && text[1] != 'P' && IsUpper(text[2]) && (type == "GGA" || type == "RMC");
}

// Label3 cannot show a NUL.
void AppendWithoutNul(std::string& out, std::string_view bytes) {
  for (std::size_t nul = 0; (nul = bytes.find('\0')) != std::string_view::npos;
       bytes.remove_prefix(nul + 1))
    out.append(bytes.substr(0, nul));
  out.append(bytes);
}

}  // namespace

TDisplayUpdate TSentenceReader::Read(std::string_view received) {
  TDisplayUpdate update;
  std::string unused;
  unused.reserve(received.size());  // one allocation, however the read is cut up
  const auto keep = [&](std::size_t from, std::size_t to) {
    AppendWithoutNul(unused, received.substr(from, to - from));
  };
  const std::size_t waiting = lines_.Join(received, [&](const TJoinedLine& line) {
    const auto sentence =
        MayBeUsed(line.Sentence) ? TNmeaSentence::Read(line.Sentence) : std::nullopt;
    const bool used = sentence && (sentence->Type() == "GGA" ? ReadGga(*sentence, update)
                                                             : ReadRmc(*sentence, update));
    keep(line.Begin, used ? line.Dollar : line.End);
  });
  keep(waiting, received.size());
  update.Remainder = std::move(unused);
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
}
