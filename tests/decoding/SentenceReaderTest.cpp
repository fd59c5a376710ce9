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
  // XOR over the bytes between '$' and '*'. The cast matters for bytes such as \xFF: where char is
  // signed they would widen to negative numbers, and sum could then pass 255 and index kHex out of
  // range.
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "$";
  // sum fits in eight bits, so there are always two digits: kGga's body sums to 0x4F, giving 4 and
  // F.
  s.append(body).append(1, '*').append(1, kHex[sum >> 4]).append(1, kHex[sum & 15]).append(end);
  return s;
}

// These carry correct checksums, so a row that uses one unchanged tests something else. They are
// built by Sealed during start-up and copied into the tables below, so they must stay above them.
const std::string kGga = Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,");
const std::string kRmc = Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A");
const std::string kGsa = Sealed("GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
const std::string kGsv = Sealed("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00");
// The reader takes nothing from a VTG, so this line comes back whole in Remainder; the sky rows
// use it as kOther.
const std::string kVtg = Sealed("GNVTG,0.0,T,,M,0.0,N,0.0,K,A");
// A later fix, south and west, from another talker.
const std::string kGga2 = Sealed("GPGGA,040000.00,3351.9,S,07040.2,W,2,11,1.0,50.0,M,15.0,M,,");
const std::string kRmc2 = Sealed("GPRMC,040000.00,A,3351.9,S,07040.2,W,0.0,0.0,311224,,,A");

// Base of the expected updates: Remainder is present even when empty, and the other fields stay
// absent. A read whose text was all used is therefore Unused with an empty string.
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
  // The line feed is not part of size: for size 100 the body is 95 bytes and the returned string
  // 101. The fixed start of the body is 40 bytes, so size must be at least 45, or the unsigned
  // subtraction wraps to a huge count. The zeros fill a ninth field, which leaves the fields
  // before it intact.
  std::string body = "GNGGA,033000.00,2503.1,N,12134.5,E,1,08,";
  body.append(size - body.size() - 5, '0');  // '$', '*hh' and CR
  return Sealed(body);
}

// The readings of the form's own controls; the sky panel's are left out.
TDisplayUpdate FormReadings(TDisplayUpdate u) {
  // Together with PanelReadings this splits an update in two. Remainder and Error pass through
  // both, so an unexpected error fails a row in either table. A field added to TDisplayUpdate has
  // to be reset in one of the two, or it counts in both comparisons.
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

// Shared by two tests that treat last differently: SentenceReaderRules compares it with the last
// read's own update, SkyRules with all that is shown once the reads are done.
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
  // u is overwritten, not merged. In CutAtCarriageReturn the second read is a single line feed,
  // and its update alone must hold the position and time, which works because the one reader
  // carries the text before it.
  for (const std::string& read : GetParam().reads) u = reader.Read(read);
  EXPECT_EQ(FormReadings(u), GetParam().last);
}

// Built by count, since a string made from the literal "\0" would stop before the NUL and be
// empty.
const std::string kNul(1, '\0');
// The '$' stands right before the line feed, so it opens a line that can hold no sentence. Put
// before a GGA, all these bytes but the NUL are expected in Remainder, and the GGA still reads.
const std::string kBinary = "\xB5\x62\x01\x07\x5C" + kNul + "\xFF\x24\x0A";  // holds '$' and LF

// A sentence is used whole or not at all; unused text goes to Remainder without its NUL bytes.
// Only the current read's bytes go there, so JoinedLineShowsNoCarriedText expects none: junk
// belonged to the read before. A sentence starts at the line's last '$', which is why
// GluedToACutSentence still finds its RMC. In NulInSentence the NUL does not change the XOR, so
// the checksum matches and the NUL itself rules the sentence out; erase(15, 1) removes it, as '$',
// GNGGA, six commas, 1, a comma and 0 fill bytes 0 to 14.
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
  // Two capital letters that do not begin with P make a talker, ZZ included.
  for (const char* talker : {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "IN", "QZ", "ZZ"}) {
    TSentenceReader reader;
    const TDisplayUpdate u = reader.Read(Sealed(std::string(talker) + "GGA,,,,,,1,08"));
    EXPECT_EQ(FormReadings(u), Fix(Unused(""), true, "08")) << talker;
  }
  for (const char* talker : {"PG", "PU", "PA"}) {
    TSentenceReader reader;
    const std::string line = Sealed(std::string(talker) + "GGA,,,,,,1,08");
    // Compared unfiltered: a sentence whose talker begins with P must leave no reading at all, not
    // even a first fix.
    EXPECT_EQ(reader.Read(line), Unused(line)) << talker;
  }
}

TEST(SentenceReader, FixedForQualitiesOneToFive) {
  // Differs from DecodeReceivedText, whose table expects quality 2 to show as not fixed.
  for (const char* quality : {"1", "2", "3", "4", "5"}) {
    TSentenceReader reader;
    EXPECT_EQ(FormReadings(reader.Read(Sealed(std::string("GNGGA,,,,,,") + quality + ",07"))),
              Fix(Unused(""), true, "07"))
        << quality;
  }
  // The quality is compared as text, so 01, 1.0 and a 1 after a space are not 1. Without
  // FormReadings the comparison also shows that such a GGA sets no FirstFix.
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
    // What follows the last line feed is the unfinished line. With a cut inside the RMC, the GGA
    // is already used and only the start of the RMC is left.
    EXPECT_EQ(shown.Remainder, first.substr(first.rfind('\n') + 1));  // npos + 1: all of it
    EXPECT_LE(reader.Carried(), kMaxSentence);
    const TDisplayUpdate second = reader.Read(pair.substr(cut));
    EXPECT_EQ(second.Remainder, "");
    // Lays the second update over the first: a field the second read did not bring keeps its value
    // from the first.
    ShowUpdate(shown, second);
    EXPECT_EQ(FormReadings(shown), kBoth);
  }
}

// However long a line runs without a line feed, what waits for its end stays
// within one sentence.
TEST(SentenceReader, CarriesNoMoreThanOneSentence) {
  TSentenceReader reader;
  // Reads with the '$' and reads without it take turns, so a new sentence start and a mere
  // continuation are both tried. The twenty reads come to 20,130 bytes without a line end.
  const std::string run = "$GNGGA," + std::string(1000, '1');
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(reader.Read(run.substr(i % 2 == 0 ? 0 : 1)).Remainder,
              run.substr(i % 2 == 0 ? 0 : 1));
    EXPECT_LE(reader.Carried(), kMaxSentence);
  }
  // The \r\n ends the long line, which is no sentence, so these two bytes show up as unused. The
  // GGA after it must read as usual: the overlong line may leave nothing behind that spoils the
  // next one.
  EXPECT_EQ(FormReadings(reader.Read("\r\n" + kGga)), Fix(Unused("\r\n"), true, "08"));
  EXPECT_EQ(reader.Carried(), 0U);
}

// --- The sky and the readings beside it --------------------------------------

// The panel's readings of `u` and its Remainder; the form's others left out.
TDisplayUpdate PanelReadings(TDisplayUpdate u) {
  // Remainder stays in although it is no panel reading, because the sky rows also check which GSV
  // and GSA lines were refused.
  const TDisplayUpdate form = FormReadings(u);
  u.FixText.reset();
  u.FixColor.reset();
  u.Satellites.reset();
  u.Latitude.reset();
  u.Longitude.reset();
  u.Hemisphere.reset();
  u.LocalTime.reset();
  u.Remainder = form.Remainder;
  return u;
}

using TField = std::optional<std::string> TDisplayUpdate::*;
// Pointers to members let a row name the readings it expects, as in Panel({{kSpeed, "2.5"},
// {kCourse, "271.3"}}), while the others stay absent.
constexpr TField kAltitude = &TDisplayUpdate::Altitude;
constexpr TField kSpeed = &TDisplayUpdate::Speed;
constexpr TField kCourse = &TDisplayUpdate::Course;
constexpr TField kFixMode = &TDisplayUpdate::FixMode;
constexpr TField kPdop = &TDisplayUpdate::Pdop;
constexpr TField kHdop = &TDisplayUpdate::Hdop;
constexpr TField kVdop = &TDisplayUpdate::Vdop;
constexpr TField kFirstFix = &TDisplayUpdate::FirstFix;

// These readings of the panel, and nothing else shown; Remainder empty.
TDisplayUpdate Panel(std::initializer_list<std::pair<TField, const char*>> readings) {
  TDisplayUpdate u = Unused("");
  for (const auto& [field, text] : readings) u.*field = text;
  return u;
}

TSatellite Sat(const char* talker, const char* id, const char* snr = "40", bool used = false,
               const char* signal = "") {
  // The order is that of TSatellite's members: signal comes second, although it is the last
  // parameter. 45 and 180 repeat what Gsv writes into each block, so both must change together.
  return {talker, signal, id, "45", "180", snr, used};
}

// In view, and nothing else shown; the last read's Remainder empty.
TDisplayUpdate InView(TSky sky, std::string remainder = "") {
  TDisplayUpdate u = Unused(std::move(remainder));
  // An empty sky still makes InView present, which says that no satellite is in view. An absent
  // InView says nothing, and what was shown before stays.
  u.InView = std::move(sky);
  return u;
}

// A GSV part of `talker` with satellites `ids` (each at 45°, 180°, 40 dB-Hz),
// and a signal ID when `signal` is not null.
std::string Gsv(const char* talker, int parts, int part, std::initializer_list<const char*> ids,
                const char* signal = nullptr, const char* inView = "14") {
  // Gsv("GP", 2, 2, {"01"}) gives $GPGSV,2,2,14,01,45,180,40 and its checksum. inView stays 14
  // whatever ids holds: the rows expect the satellites listed, not the number announced.
  std::string body = std::string(talker) + "GSV," + std::to_string(parts) + "," +
                     std::to_string(part) + "," + inView;
  for (const char* id : ids) body += std::string(",") + id + ",45,180,40";
  // One field beyond the blocks of four is a signal ID. A null signal adds no field, whereas an
  // empty text would add an empty one.
  if (signal != nullptr) body += std::string(",") + signal;
  return Sealed(body);
}

// A GSA of `talker` in mode 3 using `ids`, with a system ID when `system` is
// not null.
std::string Gsa(const char* talker, std::initializer_list<const char*> ids,
                const char* system = nullptr) {
  std::string body = std::string(talker) + "GSA,A,3";
  std::size_t n = 0;
  for (const char* id : ids) {
    body += std::string(",") + id;
    ++n;
  }
  // Free slots are sent empty so that the DOPs land in their places: two ids are followed by ten
  // bare commas. With more than twelve ids nothing is padded and the DOPs move out of place.
  for (; n < 12; ++n) body += ",";
  body += ",1.9,1.0,1.6";
  // The sentence has 19 fields with a system ID and 18 without; GsaOfSeventeenFields shows that
  // one field fewer leaves it unused.
  if (system != nullptr) body += std::string(",") + system;
  return Sealed(body);
}

TDisplayUpdate WithDops(TDisplayUpdate u) {
  // These must match the mode and the three DOPs that Gsa writes.
  u.FixMode = "3D";
  u.Pdop = "1.9";
  u.Hdop = "1.0";
  u.Vdop = "1.6";
  return u;
}

const std::string kGp1of2 = Gsv("GP", 2, 1, {"03", "11", "07", "09"});
const std::string kGp2of2 = Gsv("GP", 2, 2, {"01"});
// The expected order is by talker, then signal, then number; SignalIdsMakeTheirOwnGroups has no
// signal before 1 before 7. Numbers sort by value, so 65 stands before 066, and 01 comes first
// here although its part is sent last.
const TSky kGpSky{Sat("GP", "01"), Sat("GP", "03"), Sat("GP", "07"), Sat("GP", "09"),
                  Sat("GP", "11")};
const std::string kOther = kVtg;  // a line the sky does not use

// A group is shown once its parts have come in order. In OutOfOrderPart the first part 2 has no
// group to join and is unused; a part 1 opens a group, the one with 04 starts it afresh, and part
// 2 adds 01. GN sentences without a system ID join into one used list only while they follow each
// other directly, so the line between them in RunBrokenByAnotherLine leaves just 11 marked.
// Satellites and used marks go stale separately, while the fix mode and DOPs stay, as
// GoneTenReadsLater expects.
const ReadCase kSkyRules[] = {
    // GSV groups.
    {"GroupInOneRead", {kGp1of2 + kGp2of2}, InView(kGpSky)},
    {"GroupAcrossReads", {kGp1of2, kOther, kGp2of2}, InView(kGpSky)},
    {"UnfinishedGroupShowsNothing", {kGp1of2}, Unused("")},
    {"MissingPart",
     {Gsv("GP", 3, 1, {"01"}) + Gsv("GP", 3, 3, {"02"})},
     Unused(Gsv("GP", 3, 3, {"02"}))},
    {"OutOfOrderPart",
     {kGp2of2 + kGp1of2 + Gsv("GP", 2, 1, {"04"}) + kGp2of2},
     InView({Sat("GP", "01"), Sat("GP", "04")}, kGp2of2)},
    {"PartCountChangesMidGroup",
     {kGp1of2 + Gsv("GP", 3, 2, {"02"}) + Gsv("GP", 3, 3, {"05"})},
     Unused(Gsv("GP", 3, 2, {"02"}) + Gsv("GP", 3, 3, {"05"}))},
    {"DroppedGroupKeepsTheLastWholeOne",
     {kGp1of2 + kGp2of2, Gsv("GP", 3, 1, {"21"}) + Gsv("GP", 3, 3, {"23"})},
     InView(kGpSky, Gsv("GP", 3, 3, {"23"}))},
    {"MoreThanTwelve",
     {Gsv("GP", 4, 1, {"01", "02", "03", "04"}) + Gsv("GP", 4, 2, {"05", "06", "07", "08"}) +
      Gsv("GP", 4, 3, {"09", "10", "11", "12"}) + Gsv("GP", 4, 4, {"13", "14"})},
     InView({Sat("GP", "01"), Sat("GP", "02"), Sat("GP", "03"), Sat("GP", "04"), Sat("GP", "05"),
             Sat("GP", "06"), Sat("GP", "07"), Sat("GP", "08"), Sat("GP", "09"), Sat("GP", "10"),
             Sat("GP", "11"), Sat("GP", "12"), Sat("GP", "13"), Sat("GP", "14")})},
    {"SignalIdsMakeTheirOwnGroups",
     {Gsv("GA", 1, 1, {"05", "09"}, "7") + Gsv("GA", 1, 1, {"05"}, "1") + Gsv("GA", 1, 1, {"30"})},
     InView({Sat("GA", "30"), Sat("GA", "05", "40", false, "1"), Sat("GA", "05", "40", false, "7"),
             Sat("GA", "09", "40", false, "7")})},
    {"EmptySnrAndFieldsAsSent",
     {Sealed("GLGSV,1,1,02,65,,,,066,07,359,")},
     InView({{"GL", "", "65", "", "", "", false}, {"GL", "", "066", "07", "359", "", false}})},
    {"EmptyGroupSeesNone", {kGp1of2 + kGp2of2 + Sealed("GPGSV,1,1,00")}, InView({})},
    {"BlockWithoutANumberIsSkipped",
     {Sealed("GPGSV,1,1,03,,45,180,40,1234,45,180,40,x1,45,180,40,07,45,180,40")},
     InView({Sat("GP", "07")})},
    {"TalkerOfNoSystem", {Gsv("GN", 1, 1, {"07"})}, InView({Sat("GN", "07")})},
    {"GsvNotUsed",
     {Sealed("GPGSV,1,1,01,07,45,180") + Sealed("GPGSV,0,1,01,07,45,180,40") +
      Sealed("GPGSV,1,2,01,07,45,180,40") + Sealed("GPGSV,10,1,01,07,45,180,40") +
      Sealed("GPGSV,1,1,1234,07,45,180,40") +
      Sealed("GPGSV,1,1,05,01,45,180,40,02,45,180,40,03,45,180,40,04,45,180,40,05,45,180,40")},
     Unused(Sealed("GPGSV,1,1,01,07,45,180") + Sealed("GPGSV,0,1,01,07,45,180,40") +
            Sealed("GPGSV,1,2,01,07,45,180,40") + Sealed("GPGSV,10,1,01,07,45,180,40") +
            Sealed("GPGSV,1,1,1234,07,45,180,40") +
            Sealed("GPGSV,1,1,05,01,45,180,40,02,45,180,40,03,45,180,40,04,45,180,40,05,45,180,"
                   "40"))},
    {"GsvWithBadChecksum",
     {kGp1of2 + "$GPGSV,2,2,05,01,45,180,40*00\r\n"},
     Unused("$GPGSV,2,2,05,01,45,180,40*00\r\n")},

    // GSA: which are used, the fix mode, the DOPs.
    {"GsaOfTalkerSystem",
     {kGp1of2 + kGp2of2 + Gsa("GP", {"03", "9"})},
     WithDops(InView({Sat("GP", "01"), Sat("GP", "03", "40", true), Sat("GP", "07"),
                      Sat("GP", "09", "40", true), Sat("GP", "11")}))},
    {"GsaBySystemId",
     {kGp1of2 + kGp2of2 + Gsv("GA", 1, 1, {"03"}) + Gsa("GN", {"03", "07"}, "1") +
      Gsa("GN", {"03"}, "3")},
     WithDops(InView({Sat("GA", "03", "40", true), Sat("GP", "01"), Sat("GP", "03", "40", true),
                      Sat("GP", "07", "40", true), Sat("GP", "09"), Sat("GP", "11")}))},
    // GPS 3 and Galileo 3 in view, only Galileo's used.
    {"SameNumberOtherSystem",
     {Gsv("GP", 1, 1, {"03"}) + Gsv("GA", 1, 1, {"03"}) + Gsa("GN", {"03"}, "3")},
     WithDops(InView({Sat("GA", "03", "40", true), Sat("GP", "03")}))},
    {"TwoGnGsaInARowMakeOneList",
     {kGp1of2 + kGp2of2 + Gsa("GN", {"03"}) + Gsa("GN", {"11"})},
     WithDops(InView({Sat("GP", "01"), Sat("GP", "03", "40", true), Sat("GP", "07"),
                      Sat("GP", "09"), Sat("GP", "11", "40", true)}))},
    {"RunJoinedAcrossReads",
     {kGp1of2 + kGp2of2 + Gsa("GN", {"03"}), Gsa("GN", {"11"})},
     WithDops(InView({Sat("GP", "01"), Sat("GP", "03", "40", true), Sat("GP", "07"),
                      Sat("GP", "09"), Sat("GP", "11", "40", true)}))},
    {"RunBrokenByAnotherLine",
     {kGp1of2 + kGp2of2 + Gsa("GN", {"03"}) + kOther + Gsa("GN", {"11"})},
     WithDops(InView({Sat("GP", "01"), Sat("GP", "03"), Sat("GP", "07"), Sat("GP", "09"),
                      Sat("GP", "11", "40", true)},
                     kOther))},
    {"NewRunReplacesOnlyItsKey",
     {kGp1of2 + kGp2of2 + Gsv("GL", 1, 1, {"70"}) + Gsa("GP", {"03"}) + Gsa("GL", {"70"}) + kOther +
      Gsa("GP", {"07"})},
     WithDops(InView({Sat("GL", "70", "40", true), Sat("GP", "01"), Sat("GP", "03"),
                      Sat("GP", "07", "40", true), Sat("GP", "09"), Sat("GP", "11")},
                     kOther))},
    {"FixModes",
     {Sealed("GNGSA,A,2,,,,,,,,,,,,,3.0,2.0,") + Sealed("GNGSA,A,1,,,,,,,,,,,,,,,")},
     Panel({{kFixMode, "無"}, {kPdop, "3.0"}, {kHdop, "2.0"}})},
    {"Gsa2D",
     {Sealed("GNGSA,A,2,,,,,,,,,,,,,3.0,2.0,2.2")},
     Panel({{kFixMode, "2D"}, {kPdop, "3.0"}, {kHdop, "2.0"}, {kVdop, "2.2"}})},
    {"GsaOfSeventeenFields",
     {Sealed("GNGSA,A,3,,,,,,,,,,,,,3.0,2.0")},
     Unused(Sealed("GNGSA,A,3,,,,,,,,,,,,,3.0,2.0"))},

    // Staleness: renewed in read 1, shown through read 10, gone in read 11.
    {"ShownNineReadsLater",
     {kGp1of2 + kGp2of2 + Gsa("GP", {"03"}), "", "", "", "", "", "", "", "", ""},
     WithDops(InView({Sat("GP", "01"), Sat("GP", "03", "40", true), Sat("GP", "07"),
                      Sat("GP", "09"), Sat("GP", "11")}))},
    {"GoneTenReadsLater",
     {kGp1of2 + kGp2of2 + Gsa("GP", {"03"}), "", "", "", "", "", "", "", "", "", ""},
     WithDops(InView({}))},
    {"UsedListGoesStaleOnItsOwn",
     {kGp1of2 + kGp2of2 + Gsa("GP", {"03"}), kGp1of2 + kGp2of2, kGp1of2 + kGp2of2,
      kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2,
      kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2},
     WithDops(InView(kGpSky))},
    {"ConstellationThatStopsLeaves",
     {Gsv("GL", 1, 1, {"70"}) + kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2,
      kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2,
      kGp1of2 + kGp2of2, kGp1of2 + kGp2of2, kGp1of2 + kGp2of2},
     InView(kGpSky)},

    // GGA's altitude and first fix.
    {"AltitudeOfAFix", {kGga}, Panel({{kAltitude, "50.0"}, {kFirstFix, "1"}})},
    {"AltitudeOfNoFixIgnored",
     {Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,0,00,,123.4,M,,M,,")},
     Unused("")},
    {"EmptyAltitudeKeepsTheLast",
     {kGga + Sealed("GNGGA,033001.00,2503.1,N,12134.5,E,1,08,1.0,,M,15.0,M,,")},
     Panel({{kAltitude, "50.0"}, {kFirstFix, "1"}})},
    {"GgaOfNineFieldsHasNoAltitude",
     {Sealed("GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0")},
     Panel({{kFirstFix, "1"}})},
    {"FirstFixIsTheReadOfTheFirstFixedGga",
     {Sealed("GNGGA,,,,,,0,00"), kOther, kGga.substr(0, 30), kGga.substr(30), kGga},
     Panel({{kAltitude, "50.0"}, {kFirstFix, "4"}})},

    // RMC's speed and course.
    {"SpeedAndCourse",
     {Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,1.35,271.3,120524,,,A")},
     Panel({{kSpeed, "2.5"}, {kCourse, "271.3"}})},
    {"EmptyCourseAndBadSpeedKeepTheLast",
     {Sealed("GNRMC,033000.00,A,2503.1,N,12134.5,E,1.35,271.3,120524,,,A") +
      Sealed("GNRMC,033001.00,A,2503.1,N,12134.5,E,-1,,120524,,,A")},
     Panel({{kSpeed, "2.5"}, {kCourse, "271.3"}})},
    {"VoidRmcHasNoSpeed",
     {Sealed("GNRMC,033000.00,V,2503.1,N,12134.5,E,1.35,271.3,120524,,,N")},
     Unused("")},

    // The mend: a UBX frame, NUL bytes and all, then a sentence of the sky.
    {"UbxFrameThenGsv",
     {"\xB5\x62\x01\x07" + kNul + "\x01" + Gsv("GN", 1, 1, {"07"})},
     InView({Sat("GN", "07")}, "\xB5\x62\x01\x07\x01")},
};

class SkyRules : public testing::TestWithParam<ReadCase> {};

// What the panel shows after the reads, and the last read's Remainder.
TEST_P(SkyRules, PanelShowsWhatTheRulesSay) {
  TSentenceReader reader;
  TDisplayUpdate shown;
  // Updates are merged here, so a reading from an early read stays until a later one replaces it.
  // Empty reads still count towards staleness: in GoneTenReadsLater the tenth of them empties the
  // sky.
  for (const std::string& read : GetParam().reads) ShowUpdate(shown, reader.Read(read));
  EXPECT_EQ(PanelReadings(shown), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Table, SkyRules, testing::ValuesIn(kSkyRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole sky cut at every point across two reads shows as one read does.
TEST(SentenceReader, SkyCutAnywhereReadsAsOneRead) {
  // Five GPS satellites and one Galileo satellite. The first GSA marks GPS 03 and 07 through
  // system 1, the second Galileo 03 through system 3, so a mix-up of equal numbers would show.
  const std::string sky = kGp1of2 + kGp2of2 + Gsv("GA", 1, 1, {"03"}, "7") +
                          Gsa("GN", {"03", "07"}, "1") + Gsa("GN", {"03"}, "3") + kGga + kRmc;
  TSentenceReader once;
  const TDisplayUpdate whole = once.Read(sky);
  ASSERT_TRUE(whole.InView);
  // Makes sure the reference is a full sky, since two empty results would also compare equal.
  ASSERT_EQ(whole.InView->size(), 6U);
  for (std::size_t cut = 0; cut <= sky.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TSentenceReader reader;
    // A cut may fall inside a sentence or between the two GSV parts, so both half a line and an
    // open group have to survive the end of a read.
    TDisplayUpdate shown = reader.Read(sky.substr(0, cut));
    ShowUpdate(shown, reader.Read(sky.substr(cut)));
    // With a cut before the GGA is complete, the fix comes in read 2 instead of 1, so this field
    // is levelled before the updates are compared.
    shown.FirstFix = whole.FirstFix;  // the read it came in
    shown.Remainder = whole.Remainder;
    EXPECT_EQ(shown, whole);
  }
}

// Knots to km/h from the decimal text: × 1.852, one decimal, halves away
// from zero (162.5 knots are 300.95 km/h, which binary doubles put below the
// half); no speed for a field that is not a decimal number.
TEST(SentenceReader, SpeedIsKnotsInKilometresPerHour) {
  // 12.5 knots are exactly 23.15 km/h and round up to 23.2. 0.006 knots are 0.0111 km/h and show
  // as 0.0, which is still a speed. The last row comes to 185199999999999999999.98148, more than
  // 64 bits can hold, and rounding carries through all its nines. A point needs a digit on one
  // side only, so 5. and .5 are numbers and a lone point is not.
  const std::pair<const char*, std::optional<std::string>> speeds[] = {
      {"0.25", "0.5"},
      {"1.35", "2.5"},
      {"12.5", "23.2"},
      {"162.5", "301.0"},
      {"0", "0.0"},
      {"0.006", "0.0"},
      {"12", "22.2"},
      {"539.96", "1000.0"},
      {"007.0", "13.0"},
      {"5.", "9.3"},
      {".5", "0.9"},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {" 1", std::nullopt},
      {"99999999999999999999.99", "185200000000000000000.0"},
  };
  for (const auto& [knots, kmh] : speeds) {
    TSentenceReader reader;
    const TDisplayUpdate u = reader.Read(
        Sealed(std::string("GNRMC,033000.00,A,2503.1,N,12134.5,E,") + knots + ",,120524,,,A"));
    // An RMC with a bad speed is still used, as EmptyCourseAndBadSpeedKeepTheLast shows; it just
    // brings no Speed.
    EXPECT_EQ(u.Speed, kmh) << knots;
  }
}

}  // namespace
