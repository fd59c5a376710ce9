#include <gtest/gtest.h>

#include <string>

#include "UpdateJson.h"

namespace {

struct ByteCase {
  const char* name;
  std::string bytes;
  std::string json;
};

// GoogleTest finds this through the argument's namespace and reports a failing case by its name
// instead of dumping the struct's bytes.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class AppendJsonBytesTest : public testing::TestWithParam<ByteCase> {};

TEST_P(AppendJsonBytesTest, WritesEachByteAsOneCodePoint) {
  // Appends: what is already there stays.
  std::string out = "<";
  AppendJsonBytes(out, GetParam().bytes);
  // Has to stop the test on failure: substr(1) below throws if out came back empty.
  ASSERT_EQ(out.substr(0, 1), "<");
  EXPECT_EQ(out.substr(1), GetParam().json);
}

// Inputs holding a zero byte need the constructor that takes a count, since a plain literal ends
// at its first NUL.
const ByteCase kByteCases[] = {
    {"PrintableAsciiAsItIs", " 09AZaz,.*$/~", " 09AZaz,.*$/~"},
    {"QuoteAndBackslash", "\"\\", "\\\"\\\\"},
    {"LineEnds", "\r\n", "\\u000d\\u000a"},
    {"OtherControlBytes", std::string("\x01\x1f\t", 3), "\\u0001\\u001f\\u0009"},
    {"Nul", std::string(1, '\0'), "\\u0000"},
    {"Delete", "\x7f", "\\u007f"},
    {"EightBitBytes", "\x80\xb0\xff", "\\u0080\\u00b0\\u00ff"},
    // Received bytes are not taken as UTF-8: a Chinese character sent by the
    // receiver shows as its three bytes.
    {"Utf8IsNotInterpreted", "北", "\\u00e5\\u008c\\u0097"},
    {"Empty", "", ""},
};

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, AppendJsonBytesTest, testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads back what AppendJsonBytes wrote: \u00XX becomes byte XX.
std::string ReadJsonBytes(const std::string& json) {
  std::string bytes;
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') {
      bytes.push_back(json[i]);
    } else if (json[i + 1] == 'u') {
      EXPECT_EQ(json.substr(i + 2, 2), "00");
      bytes.push_back(static_cast<char>(std::stoi(json.substr(i + 4, 2), nullptr, 16)));
      i += 5;
    } else {
      bytes.push_back(json[i + 1]);
      ++i;
    }
  }
  return bytes;
}

TEST(AppendJsonBytes, EveryByteValueComesBackAndTheOutputIsPrintableAscii) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string json;
  AppendJsonBytes(json, all);
  for (const char c : json) {
    // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; the casts
    // print them as 128 to 255.
    ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(ReadJsonBytes(json), all);
}

TEST(AppendJsonUtf8, KeepsCharactersAndEscapesOnlyWhatJsonNeeds) {
  std::string out;
  AppendJsonUtf8(out, "北半球 東半球\"\\\n\x7f");
  EXPECT_EQ(out, "北半球 東半球\\\"\\\\\\u000a\\u007f");
}

TEST(UpdateToJson, WritesOnlyPresentFieldsInTheirFixedOrder) {
  TDisplayUpdate u;
  EXPECT_EQ(UpdateToJson(u), "{}");

  // Set in reverse order, to show the order comes from the writer.
  u.Error = "'20// ::' is not a valid date and time";
  // Set but empty still counts as present, so the key is written with "".
  u.Remainder = "";
  u.Hemisphere = "南半球 西半球";
  // Builds a string of one byte, 0xFF, which is not valid UTF-8 by itself.
  u.Satellites.emplace(1, static_cast<char>(0xFF));
  u.FixColor = clRed;
  u.FixText = "尚未定位";
  EXPECT_EQ(UpdateToJson(u), R"({"FixText":"尚未定位","FixColor":"red","Satellites":"\u00ff",)"
                             R"("Hemisphere":"南半球 西半球","Remainder":"",)"
                             R"("Error":"'20// ::' is not a valid date and time"})");
}

TEST(UpdateToJson, FullUpdate) {
  TDisplayUpdate u;
  u.FixText = "已定位";
  u.FixColor = clGreen;
  u.Satellites = "08";
  u.Latitude = "2503.1";
  u.Longitude = "12134.5";
  u.Hemisphere = "北半球 東半球";
  u.LocalTime = "2024/05/12 11:30:00";
  u.Remainder = "120524,,,A*5B\r\n";
  EXPECT_EQ(UpdateToJson(u),
            R"({"FixText":"已定位","FixColor":"green","Satellites":"08","Latitude":"2503.1",)"
            R"("Longitude":"12134.5","Hemisphere":"北半球 東半球",)"
            R"("LocalTime":"2024/05/12 11:30:00","Remainder":"120524,,,A*5B\u000d\u000a"})");
}

// The reading for any receiver's keys come after the others, each only when
// present; InView lists its satellites in their order, texts as sent.
TEST(UpdateToJson, SkyKeys) {
  TDisplayUpdate u;
  u.FixText = "已定位";
  u.Altitude = "-12.5";
  u.Speed = "2.5";
  u.Course = "\xff";
  u.FixMode = "無";
  u.Pdop = "1.71";
  u.Hdop = "0.98";
  u.Vdop = "1.40";
  u.FirstFix = "3";
  u.InView = TSky{{"GP", "", "09", "51", "276", "42", true}, {"GA", "7", "05", "", "", "", false}};
  EXPECT_EQ(UpdateToJson(u),
            R"({"FixText":"已定位","Altitude":"-12.5","Speed":"2.5","Course":"\u00ff",)"
            R"("FixMode":"無","Pdop":"1.71","Hdop":"0.98","Vdop":"1.40","FirstFix":"3",)"
            R"("InView":[{"Talker":"GP","Signal":"","Id":"09","Elevation":"51","Azimuth":"276",)"
            R"("Snr":"42","Used":true},{"Talker":"GA","Signal":"7","Id":"05","Elevation":"",)"
            R"("Azimuth":"","Snr":"","Used":false}]})");

  // Nothing in view is an empty list, not an absent key.
  TDisplayUpdate none;
  none.InView = TSky{};
  EXPECT_EQ(UpdateToJson(none), R"({"InView":[]})");
}

}  // namespace
