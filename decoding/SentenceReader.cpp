#include "SentenceReader.h"

#include <array>
#include <string>

#include "LocalTimeStamp.h"
#include "NmeaSentence.h"
#include "ReadingTexts.h"

namespace {

//   $GNGGA,001052.00,4404.14081,N,12118.85894,W,1,12,0.98,1112.8,M,-21.3,M,,*49
bool ReadGga(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  std::array<std::string_view, 8>
      f;  // identifier, time, latitude, N/S, longitude, E/W, quality, satellites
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

// Applies a GGA or RMC sentence from a talker (not a maker's own sentence);
// false when the sentence is none of those, or too short.
bool Apply(const TNmeaSentence& sentence, TDisplayUpdate& update) {
  const std::string_view address = sentence.Address();
  if (address.size() != 5 || !IsUpper(address[0]) || address[0] == 'P' || !IsUpper(address[1]))
    return false;
  if (sentence.Type() == "GGA") return ReadGga(sentence, update);
  if (sentence.Type() == "RMC") return ReadRmc(sentence, update);
  return false;
}

// Label3 cannot show a NUL.
void AppendWithoutNul(std::string& out, std::string_view bytes) {
  for (const char c : bytes)
    if (c != '\0') out.push_back(c);
}

}  // namespace

TDisplayUpdate TSentenceReader::Read(std::string_view received) {
  TDisplayUpdate update;
  std::string unused;
  const auto keep = [&](std::size_t from, std::size_t to) {
    AppendWithoutNul(unused, received.substr(from, to - from));
  };
  const std::size_t waiting = lines_.Join(received, [&](const TJoinedLine& line) {
    const auto sentence = TNmeaSentence::Read(line.Sentence);
    keep(line.Begin, sentence && Apply(*sentence, update) ? line.Dollar : line.End);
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
