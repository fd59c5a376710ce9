#include "ReceivedTextDecoder.h"

#include <string>

#include "LocalTimeStamp.h"
#include "ReadingTexts.h"

namespace {

void CutFields(std::string_view& R, int count) {
  for (int i = 0; i < count; ++i) CutField(R);
}

}  // namespace

std::string_view PeekField(std::string_view R) {
  const auto comma = R.find(',');
  return comma == std::string_view::npos ? std::string_view{} : R.substr(0, comma);
}

void CutField(std::string_view& R) {
  const auto comma = R.find(',');
  if (comma != std::string_view::npos) R.remove_prefix(comma + 1);
}

void CutLine(std::string_view& R) {
  const auto lineFeed = R.find('\n');
  if (lineFeed != std::string_view::npos) R.remove_prefix(lineFeed + 1);
}

// The walk does not look for sentences: it expects GGA on the first line and
// RMC right after, and every field runs to the next comma wherever that is, so
// a sentence cut short borrows fields from the text after it.
//
//   $GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51
//   $GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B
TDisplayUpdate DecodeReceivedText(std::string_view text) {
  TDisplayUpdate update;
  std::string_view R = text;

  if (PeekField(R) == "$GPGGA") {
    CutFields(R, 6);  // identifier, UTC time, latitude, N/S, longitude, E/W
    const bool fixed = PeekField(R) == "1";
    update.FixText = fixed ? kFixed : kNotFixed;
    update.FixColor = fixed ? clGreen : clRed;
    CutField(R);
    update.Satellites = PeekField(R);
  }
  CutLine(R);

  if (PeekField(R) == "$GPRMC") {
    CutField(R);
    const std::string_view utcTime = PeekField(R);
    CutField(R);
    if (PeekField(R) == "A") {
      CutField(R);
      update.Latitude = PeekField(R);
      CutField(R);
      const std::string_view northSouth = PeekField(R);
      CutField(R);
      update.Longitude = PeekField(R);
      CutField(R);
      update.Hemisphere = HemisphereText(northSouth, PeekField(R));
      CutFields(R, 3);  // E/W, speed over ground, course over ground
      try {
        update.LocalTime = MakeLocalTime(PeekField(R), utcTime);
      } catch (const EConvertError& failure) {
        update.Error = failure.what();
        return update;
      }
    }
  }

  update.Remainder = R;
  return update;
}
