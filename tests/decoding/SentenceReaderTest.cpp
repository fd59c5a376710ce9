// The reading for any receiver (TSentenceReader), rule by rule.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "SentenceReader.h"

// Shows both updates field by field (ReceivedTextDecoderTest.cpp).
void PrintTo(const TDisplayUpdate& u, std::ostream* out);

namespace {

// '$', the body, '*', the body's checksum and the line end.
std::string Sealed(std::string_view body, std::string_view end = "\r\n") {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "$";
  s.append(body).append(1, '*').append(1, kHex[sum >> 4]).append(1, kHex[sum & 15]).append(end);
  return s;
}

const std::string kGga = Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,");
const std::string kRmc = Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A");
const std::string kGsa = Sealed("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
const std::string kGsv = Sealed("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00");
const std::string kVtg = Sealed("GNVTG,0.0,T,,M,0.0,N,0.0,K,A");
// A later fix, south and west, from another talker.
const std::string kGga2 = Sealed("GPGGA,040000.00,3351.9,S,07040.2,W,2,11,1.0,50.0,M,15.0,M,,");
const std::string kRmc2 = Sealed("GPRMC,040000.00,A,3351.9,S,07040.2,W,0.0,0.0,311224,,,A");

TDisplayUpdate Unused(std::string remainder) {
  TDisplayUpdate u;
  u.Remainder = std::move(remainder);
  return u;
}
TDisplayUpdate Fix(TDisplayUpdate u, bool fixed, const char* satellites) {
  u.FixText = fixed ? "已定位" : "尚未定位";
  u.FixColor = fixed ? clGreen : clRed;
  u.Satellites = satellites;
  return u;
}
TDisplayUpdate Position(TDisplayUpdate u, const char* lat, const char* lon, const char* hemisphere,
                        std::optional<std::string> local) {
  u.Latitude = lat;
  u.Longitude = lon;
  u.Hemisphere = hemisphere;
  u.LocalTime = std::move(local);
  return u;
}
TDisplayUpdate Taipei(TDisplayUpdate u) {
  return Position(std::move(u), "2503.1", "12134.5", "北半球 東半球", "2024/05/12 11:30:00");
}
const TDisplayUpdate kBoth = Fix(Taipei(Unused("")), true, "08");

// A GGA sentence of `size` bytes from its '$' to its line feed.
std::string GgaOfSize(std::size_t size) {
  std::string body = "GNGGA,033000.00,2503.1,N,12134.5,E,1,08,";
  body.append(size - body.size() - 5, '0');  // '$', '*hh' and CR
  return Sealed(body);
}

// The readings of the form's own controls; the sky panel's are left out.
TDisplayUpdate FormReadings(TDisplayUpdate u) {
  u.Altitude.reset();
  u.Speed.reset();
  u.Course.reset();
  u.FixMode.reset();
  u.Pdop.reset();
  u.Hdop.reset();
  u.Vdop.reset();
  u.FirstFix.reset();
  u.InView.reset();
  return u;
}

struct ReadCase {
  const char* name;
  std::vector<std::string> reads;
  TDisplayUpdate last;  // the update of the last read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SentenceReaderRules : public testing::TestWithParam<ReadCase> {};

TEST_P(SentenceReaderRules, LastReadShowsWhatTheRulesSay) {
  TSentenceReader reader;
  TDisplayUpdate u;
  for (const std::string& read : GetParam().reads) u = reader.Read(read);
  EXPECT_EQ(FormReadings(u), GetParam().last);
}

const std::string kNul(1, '\0');
const std::string kBinary = "\xB5\x62\x01\x07\x5C" + kNul + "\xFF\x24\x0A";  // holds '$' and LF

const ReadCase kRules[] = {
    // Order: any, with other sentences between.
    {"GgaThenRmc", {kGga + kRmc}, kBoth},
    {"RmcThenGga", {kRmc + kGga}, kBoth},
    {"OthersBetween", {kGga + kGsa + kGsv + kVtg + kRmc}, Fix(Taipei(Unused(kVtg)), true, "08")},
    {"LaterSentenceWins",
     {kRmc + kGga + kGga2 + kRmc2},
     Fix(Position(Unused(""), "3351.9", "07040.2", "南半球 西半球", "2024/12/31 12:00:00"), true,
         "11")},
    {"EmptyRead", {""}, Unused("")},

    // The checksum.
    {"ChecksumWrong",
     {"$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*52\r\n"},
     Unused("$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*52\r\n")},
    {"ChecksumMissing",
     {"$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,\r\n"},
     Unused("$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,\r\n")},
    {"ChecksumLowerCaseHex",
     {"$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5b\r\n"},
     Taipei(Unused(""))},
    {"TextAfterChecksum",
     {kGga.substr(0, kGga.size() - 2) + " \r\n"},
     Unused(kGga.substr(0, kGga.size() - 2) + " \r\n")},

    // Line ends.
    {"BareLineFeed",
     {Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1,08", "\n")},
     Fix(Unused(""), true, "08")},
    {"TwoCarriageReturns",
     {Sealed("GNGGA,,,,,,1,08", "\r\r\n")},
     Unused(Sealed("GNGGA,,,,,,1,08", "\r\r\n"))},
    {"LoneCarriageReturnIsNoLineEnd",
     {Sealed("GNGGA,,,,,,1,08", "\r") + kRmc},
     Taipei(Unused(Sealed("GNGGA,,,,,,1,08", "\r")))},
    {"WaitingLineIsUnused", {kGga + "$GNRMC,0330"}, Fix(Unused("$GNRMC,0330"), true, "08")},
    {"JoinedLineShowsNoCarriedText", {"junk$GNRMC,0330", kRmc.substr(11)}, Taipei(Unused(""))},
    {"CutAtCarriageReturn", {kRmc.substr(0, kRmc.size() - 1), "\n"}, Taipei(Unused(""))},
    {"FailedJoinedLineShowsOnlyThisRead", {"$GNGGA,1,2", "*00\r\n"}, Unused("*00\r\n")},

    // Talkers and sentence types.
    {"MakersOwnGga",
     {Sealed("PGGGA,033000.00,2503.1,N,12134.5,E,1,08")},
     Unused(Sealed("PGGGA,033000.00,2503.1,N,12134.5,E,1,08"))},
    {"DigitInTalker",
     {Sealed("G1GGA,033000.00,2503.1,N,12134.5,E,1,08")},
     Unused(Sealed("G1GGA,033000.00,2503.1,N,12134.5,E,1,08"))},
    {"LowerCaseTalker",
     {Sealed("GpGGA,033000.00,2503.1,N,12134.5,E,1,08")},
     Unused(Sealed("GpGGA,033000.00,2503.1,N,12134.5,E,1,08"))},
    {"ThreeLetterTalker",
     {Sealed("GPXGGA,033000.00,2503.1,N,12134.5,E,1,08")},
     Unused(Sealed("GPXGGA,033000.00,2503.1,N,12134.5,E,1,08"))},

    // What precedes the '$'.
    {"StrayBytesBefore", {"\xFF\x80 junk" + kGga}, Fix(Unused("\xFF\x80 junk"), true, "08")},
    {"BinaryBefore",
     {kBinary + "\x01\x02" + kGga},
     Fix(Unused("\xB5\x62\x01\x07\x5C\xFF\x24\x0A\x01\x02"), true, "08")},
    {"LongRunBefore",
     {std::string(5000, 'x') + kGga},
     Fix(Unused(std::string(5000, 'x')), true, "08")},
    {"GluedToACutSentence", {"$GPGGA,0330" + kRmc}, Taipei(Unused("$GPGGA,0330"))},
    {"GluedToAWholeSentence",
     {kGga.substr(0, kGga.size() - 2) + kRmc},
     Taipei(Unused(kGga.substr(0, kGga.size() - 2)))},
    {"DollarInTheWayIsNoSentence",
     {kGga.substr(0, 20) + "$" + kGga.substr(20)},
     Unused(kGga.substr(0, 20) + "$" + kGga.substr(20))},

    // Fields.
    {"GgaOfEightFields",
     {Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1,08")},
     Fix(Unused(""), true, "08")},
    {"GgaOfSevenFields",
     {Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1")},
     Unused(Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1"))},
    {"RmcOfTenFields",
     {Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524")},
     Taipei(Unused(""))},
    {"RmcOfNineFields",
     {Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0")},
     Unused(Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0"))},
    {"SatellitesAsSent", {Sealed("GNGGA,,,,,,1,4")}, Fix(Unused(""), true, "4")},
    {"LongestSentence", {GgaOfSize(kMaxSentence)}, Fix(Unused(""), true, "08")},
    {"LongerThanAnySentence", {GgaOfSize(kMaxSentence + 1)}, Unused(GgaOfSize(kMaxSentence + 1))},

    // RMC status, hemispheres, date.
    {"RmcVoidIsUsedAndChangesNothing", {Sealed("GNRMC,033000.00,V,,,,,,,120524,,,N")}, Unused("")},
    {"RmcEmptyStatus", {Sealed("GNRMC,,,,,,,,,,,,")}, Unused("")},
    {"RmcLowerCaseStatus",
     {Sealed("GNRMC,033000.00,a,2503.1,N,12134.5,E,0.0,0.0,120524,,,A")},
     Unused("")},
    {"LowerCaseHemispheres",
     {Sealed("GNRMC,033000.00,A,2503.1,n,12134.5,w,0.0,0.0,120524")},
     Position(Unused(""), "2503.1", "12134.5", "南半球 東半球", "2024/05/12 11:30:00")},
    {"BadDateShowsNoTimeAndNoError",
     {Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A")},
     Position(Unused(""), "2503.1", "12134.5", "北半球 東半球", std::nullopt)},
    {"BadDateKeepsAnEarlierTime",
     {kRmc + Sealed("GNRMC,99,A,3351.9,S,07040.2,W,0.0,0.0,120524,,,A")},
     Position(Unused(""), "3351.9", "07040.2", "南半球 西半球", "2024/05/12 11:30:00")},

    // NUL bytes.
    {"NulInSentence",
     {Sealed("GNGGA,,,,,,1,0" + kNul + "8")},
     Unused(Sealed("GNGGA,,,,,,1,0" + kNul + "8").erase(15, 1))},
    // Only the text from the last '$' is judged.
    {"NulBeforeDollar", {"ab" + kNul + "cd" + kGga}, Fix(Unused("abcd"), true, "08")},
    {"NulCarriedBeforeDollar", {"ab" + kNul, kGga}, Fix(Unused(""), true, "08")},
    {"NulCarriedAfterDollar",
     {kGga.substr(0, 10) + kNul, kGga.substr(10)},
     Unused(kGga.substr(10))},
    // A UBX frame, which holds NUL bytes and ends with no line feed, then a
    // sentence.
    {"UbxFrameThenSentence",
     {"\xB5\x62\x01\x07" + kNul + "\x01" + kGga},
     Fix(Unused("\xB5\x62\x01\x07\x01"), true, "08")},
    {"NulDoesNotEndTheText", {"ab" + kNul + "\r\n" + kGga}, Fix(Unused("ab\r\n"), true, "08")},
};

INSTANTIATE_TEST_SUITE_P(Table, SentenceReaderRules, testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SentenceReader, TakesEveryTalkerButMakers) {
  for (const char* talker : {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "IN", "QZ", "ZZ"}) {
    TSentenceReader reader;
    const TDisplayUpdate u = reader.Read(Sealed(std::string(talker) + "GGA,,,,,,1,08"));
    EXPECT_EQ(FormReadings(u), Fix(Unused(""), true, "08")) << talker;
  }
  for (const char* talker : {"PG", "PU", "PA"}) {
    TSentenceReader reader;
    const std::string line = Sealed(std::string(talker) + "GGA,,,,,,1,08");
    EXPECT_EQ(reader.Read(line), Unused(line)) << talker;
  }
}

TEST(SentenceReader, FixedForQualitiesOneToFive) {
  for (const char* quality : {"1", "2", "3", "4", "5"}) {
    TSentenceReader reader;
    EXPECT_EQ(FormReadings(reader.Read(Sealed(std::string("GNGGA,,,,,,") + quality + ",07"))),
              Fix(Unused(""), true, "07"))
        << quality;
  }
  for (const char* quality : {"0", "6", "7", "8", "9", "", "01", "1.0", "A", " 1"}) {
    TSentenceReader reader;
    EXPECT_EQ(reader.Read(Sealed(std::string("GNGGA,,,,,,") + quality + ",07")),
              Fix(Unused(""), false, "07"))
        << quality;
  }
}

// A GGA and RMC pair cut at every point across two reads reads as one read:
// the first shows its unfinished line as unused, the second nothing.
TEST(SentenceReader, PairCutAnywhereReadsAsOneRead) {
  const std::string pair = kGga + kRmc;
  for (std::size_t cut = 0; cut <= pair.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string first = pair.substr(0, cut);
    TSentenceReader reader;
    TDisplayUpdate shown = reader.Read(first);
    EXPECT_EQ(shown.Remainder, first.substr(first.rfind('\n') + 1));  // npos + 1: all of it
    EXPECT_LE(reader.Carried(), kMaxSentence);
    const TDisplayUpdate second = reader.Read(pair.substr(cut));
    EXPECT_EQ(second.Remainder, "");
    ShowUpdate(shown, second);
    EXPECT_EQ(FormReadings(shown), kBoth);
  }
}

// However long a line runs without a line feed, what waits for its end stays
// within one sentence.
TEST(SentenceReader, CarriesNoMoreThanOneSentence) {
  TSentenceReader reader;
  const std::string run = "$GNGGA," + std::string(1000, '1');
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(reader.Read(run.substr(i % 2 == 0 ? 0 : 1)).Remainder,
              run.substr(i % 2 == 0 ? 0 : 1));
    EXPECT_LE(reader.Carried(), kMaxSentence);
  }
  EXPECT_EQ(FormReadings(reader.Read("\r\n" + kGga)), Fix(Unused("\r\n"), true, "08"));
  EXPECT_EQ(reader.Carried(), 0U);
}

}  // namespace
