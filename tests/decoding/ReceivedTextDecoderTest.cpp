/*
 * Feeds DecodeReceivedText whole texts and compares the update it returns with an expected one,
 * then steps PeekField, CutField and CutLine through one short string. Expected updates start from
 * kNone and pass through small builder functions that each set one group of readings. A table row
 * joins a name, a text and such an update, and the parameterised test runs once per row. When a
 * comparison fails, GoogleTest prints both sides through the global PrintTo, which
 * SentenceReaderTest.cpp also declares and relies on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "ReceivedTextDecoder.h"

// Lets a failing comparison show both updates field by field.
void PrintTo(const TDisplayUpdate& u, std::ostream* out);

namespace {

// The table is about walking fields, not checksums: EmptyHemispheres leaves out N and E, which
// changes the XOR, yet keeps *5B, and its fields are still expected.
const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";
// The date is read but not cut off, so after a decoded RMC the expected Remainder starts at the
// date field.
const std::string kRmcTail = "120524,,,A*5B\r\n";

// An absent value prints as a bare dash and an empty one as a pair of quotes, a difference several
// rows turn on.
std::string Quoted(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "-"; }

}  // namespace

// Stays in the global namespace so that GoogleTest finds it by argument-dependent lookup and
// SentenceReaderTest.cpp can link to it. SentenceReaderCorpusTest.cpp defines the same function
// with another body, so the two cannot share one program.
void PrintTo(const TDisplayUpdate& u, std::ostream* out) {
  std::ostream& os = *out;
  os << "{FixText " << Quoted(u.FixText) << " FixColor ";
  if (u.FixColor)
    os << static_cast<int>(u.FixColor->Red) << "," << static_cast<int>(u.FixColor->Green) << ","
       << static_cast<int>(u.FixColor->Blue);
  else
    os << "-";
  os << " Satellites " << Quoted(u.Satellites) << " Latitude " << Quoted(u.Latitude)
     << " Longitude " << Quoted(u.Longitude) << " Hemisphere " << Quoted(u.Hemisphere)
     << " LocalTime " << Quoted(u.LocalTime) << " Remainder " << Quoted(u.Remainder) << " Error "
     << Quoted(u.Error);
  // The reading for any receiver's, when present.
  const std::pair<const char*, const std::optional<std::string>*> sky[] = {
      {"Altitude", &u.Altitude}, {"Speed", &u.Speed},      {"Course", &u.Course},
      {"FixMode", &u.FixMode},   {"Pdop", &u.Pdop},        {"Hdop", &u.Hdop},
      {"Vdop", &u.Vdop},         {"FirstFix", &u.FirstFix}};
  // Unlike the fields above, an absent reading prints nothing here, which keeps the output short
  // for DecodeReceivedText, whose expected updates set none of these.
  for (const auto& [name, value] : sky)
    if (*value) os << " " << name << " " << Quoted(*value);
  // A present but empty list prints as InView [ ], so it can be told from an absent one.
  if (u.InView) {
    os << " InView [";
    for (const TSatellite& s : *u.InView)
      os << " " << s.Talker << "/" << s.Signal << "/" << s.Id << " " << s.Elevation << ","
         << s.Azimuth << "," << s.Snr << (s.Used ? " used" : "");
    os << " ]";
  }
  os << "}";
}

namespace {

// The builders take the update by value, so kNone and kTaipei stay unchanged and calls can be
// nested.
TDisplayUpdate Fixed(TDisplayUpdate u, const char* satellites) {
  u.FixText = "已定位";
  u.FixColor = clGreen;
  u.Satellites = satellites;
  return u;
}
TDisplayUpdate NotFixed(TDisplayUpdate u, const char* satellites) {
  u.FixText = "尚未定位";
  u.FixColor = clRed;
  u.Satellites = satellites;
  return u;
}
TDisplayUpdate Position(TDisplayUpdate u, const char* lat, const char* lon,
                        const char* hemisphere) {
  u.Latitude = lat;
  u.Longitude = lon;
  u.Hemisphere = hemisphere;
  return u;
}
// Rows that expect an Error pass neither a time nor a remainder: after a bad date the decoder
// reports only the readings it already had.
TDisplayUpdate With(TDisplayUpdate u, std::optional<std::string> local,
                    std::optional<std::string> rest,
                    std::optional<std::string> error = std::nullopt) {
  u.LocalTime = std::move(local);
  u.Remainder = std::move(rest);
  u.Error = std::move(error);
  return u;
}
const TDisplayUpdate kNone;
// Built from kNone and used by kDecodeCases, so the three must keep this order: objects in one
// source file are initialised from top to bottom.
const TDisplayUpdate kTaipei = Position(kNone, "2503.1", "12134.5", "北半球 東半球");

struct DecodeCase {
  const char* name;
  std::string text;
  TDisplayUpdate expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeReceivedTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeReceivedTextTest, WalksTheTextFieldByField) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeReceivedText(c.text), c.expected) << c.text;
}

// Fields are counted by commas alone. So GgaCutAfterLatitude runs on into the next line: 2503.1,
// the line end and $GPRMC form one field, N lands where the fix quality belongs and 12134.5 where
// the satellites belong. Only N counts as north and only W as west; an empty or lower-case letter
// gives south or east. Time gains eight hours, so 033000.00 on 120524 shows as 2024/05/12
// 11:30:00. With no comma left a field reads as empty, as the latitude does in RmcRunsOutOfCommas.
const DecodeCase kDecodeCases[] = {
    {"GgaThenRmc", kGga + kRmc, With(Fixed(kTaipei, "08"), "2024/05/12 11:30:00", kRmcTail)},
    {"DifferentialFixIsNotFixed",
     "$GPGGA,033000.00,2503.1,N,12134.5,E,2,11,1.0,50.0,M,15.0,M,,*52\r\n" + kRmc,
     With(NotFixed(kTaipei, "11"), "2024/05/12 11:30:00", kRmcTail)},
    {"NoFixNoSatellites", "$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n",
     With(NotFixed(kNone, "00"), std::nullopt, "")},
    {"EmptyFixQuality", "$GPGGA,,,,,,,,,,,,,,*56\r\n", With(NotFixed(kNone, ""), std::nullopt, "")},
    {"FirstLineNotGga", "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n" + kRmc,
     With(kTaipei, "2024/05/12 11:30:00", kRmcTail)},
    {"RmcFirstIsDroppedWithItsLine", kRmc + kGga, With(kNone, std::nullopt, kGga)},
    {"RmcAloneWithoutLineFeed", "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B",
     With(kTaipei, "2024/05/12 11:30:00", "120524,,,A*5B")},
    {"GgaWithoutComma", "$GPGGA\r\n" + kRmc, With(kTaipei, "2024/05/12 11:30:00", kRmcTail)},
    {"OnlyGgaIdentifier", "$GPGGA", With(kNone, std::nullopt, "$GPGGA")},
    {"RmcStatusVoid", kGga + "$GPRMC,033000.00,V,,,,,,,120524,,,N*7E\r\n",
     With(Fixed(kNone, "08"), std::nullopt, "V,,,,,,,120524,,,N*7E\r\n")},
    {"RmcStatusEmpty", kGga + "$GPRMC,,,,,,,,,,,,*67\r\n",
     With(Fixed(kNone, "08"), std::nullopt, ",,,,,,,,,,*67\r\n")},
    {"RmcStatusLowerCase", kGga + "$GPRMC,033000.00,a,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*7B\r\n",
     With(Fixed(kNone, "08"), std::nullopt, "a,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*7B\r\n")},
    {"SouthWest", "\r\n$GPRMC,033000.00,A,3351.9,S,07040.2,W,0.0,0.0,120524,,,A*5B\r\n",
     With(Position(kNone, "3351.9", "07040.2", "南半球 西半球"), "2024/05/12 11:30:00",
          "120524,,,A*5B\r\n")},
    {"EmptyHemispheres", "\r\n$GPRMC,033000.00,A,2503.1,,12134.5,,0.0,0.0,120524,,,A*5B\r\n",
     With(Position(kNone, "2503.1", "12134.5", "南半球 東半球"), "2024/05/12 11:30:00",
          "120524,,,A*5B\r\n")},
    {"LowerCaseHemispheres", "\r\n$GPRMC,033000.00,A,2503.1,n,12134.5,w,0.0,0.0,120524,,,A*5B\r\n",
     With(Position(kNone, "2503.1", "12134.5", "南半球 東半球"), "2024/05/12 11:30:00",
          "120524,,,A*5B\r\n")},
    {"GgaCutAfterLatitude", "$GPGGA,033000.00,2503.1\r\n" + kRmc,
     With(NotFixed(kNone, "12134.5"), std::nullopt, "")},
    {"StartsMidSentence", "0.0,M,15.0,M,,*51\r\n" + kGga + kRmc,
     With(kNone, std::nullopt, kGga + kRmc)},
    {"OtherTalkers",
     "$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n"
     "$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\r\n",
     With(kNone, std::nullopt, "$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\r\n")},
    {"ThirdSentenceEndsInRemainder", kGga + kRmc + kGga,
     With(Fixed(kTaipei, "08"), "2024/05/12 11:30:00", kRmcTail + kGga)},
    {"BadDateKeepsEarlierReadings",
     kGga + "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n",
     With(Fixed(kTaipei, "08"), std::nullopt, std::nullopt,
          "'2023/02/29 03:30:00' is not a valid date and time")},
    {"EmptyDateAndTime", "\r\n$GPRMC,,A,2503.1,N,12134.5,E,0.0,0.0,,,,A*5B\r\n",
     With(kTaipei, std::nullopt, std::nullopt, "'20// ::' is not a valid date and time")},
    {"RmcCutShortTakesFieldsFromNextLine", "$GPGSV,1\n$GPRMC,1,A,2\n3,N,4,E,5,6,010100,7",
     With(Position(kNone, "2\n3", "4", "北半球 東半球"), std::nullopt, std::nullopt,
          "'2000/01/01 1::' is not a valid date and time")},
    {"RmcRunsOutOfCommas", "$GPRMC,033000,A,2503.1",
     With(Position(kNone, "", "", "南半球 東半球"), std::nullopt, std::nullopt,
          "'20// 03:30:00' is not a valid date and time")},
    {"EightBitBytesPassThrough", "$GPGGA,,,,,,1,\xFF\xFE,\r\n",
     With(Fixed(kNone, "\xFF\xFE"), std::nullopt, "")},
    {"LoneCarriageReturnIsNoLineEnd", "$GPGGA,,,,,,1,08,\r" + kRmc,
     With(Fixed(kNone, "08"), std::nullopt, "")},
    {"NoCommaAtAll", "hello\nworld", With(kNone, std::nullopt, "world")},
};

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, DecodeReceivedTextTest, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule that a field may span two lines is what gives RmcCutShortTakesFieldsFromNextLine its
// latitude of 2, a line feed and 3.
TEST(FieldPrimitives, PeekCutAndCutLineFollowTheFirstCommaOrLineFeed) {
  std::string_view R = "a,b\nc,d";
  EXPECT_EQ(PeekField(R), "a");
  CutField(R);
  EXPECT_EQ(R, "b\nc,d");
  EXPECT_EQ(PeekField(R), "b\nc");  // a field runs across a line end
  CutLine(R);
  EXPECT_EQ(R, "c,d");
  CutField(R);
  EXPECT_EQ(R, "d");
  EXPECT_EQ(PeekField(R), "");  // no comma left: empty, not the rest
  CutField(R);
  CutLine(R);
  EXPECT_EQ(R, "d");  // nothing to cut: unchanged
}

}  // namespace
