// The reading for any receiver on output recorded from real receivers
// (tests/corpus): however the line's speed cuts the log into reads, the window
// ends up showing what one read of the whole log shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SentenceReader.h"

// Lets a failing comparison show the readings that differ.
void PrintTo(const TDisplayUpdate& u, std::ostream* out) {
  const auto field = [out](const char* name, const std::optional<std::string>& value) {
    *out << name << (value ? " \"" + *value + "\" " : " - ");
  };
  field("FixText", u.FixText);
  *out << "FixColor " << (u.FixColor ? u.FixColor == clGreen ? "green " : "red " : "- ");
  field("Satellites", u.Satellites);
  field("Latitude", u.Latitude);
  field("Longitude", u.Longitude);
  field("Hemisphere", u.Hemisphere);
  field("LocalTime", u.LocalTime);
  field("Remainder", u.Remainder);
  field("Error", u.Error);
}

namespace {

std::string ReadLog(const std::string& name) {
  std::ifstream in(std::string(SATWATCHER_CORPUS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LogNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SATWATCHER_CORPUS_DIR))
    if (entry.path().extension() == ".nmea") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the window shows after reading `log` in reads of `size` bytes, the
// first of them `first` bytes, but Label3, which shows only the last read's.
TDisplayUpdate ShownAfter(std::string_view log, std::size_t size, std::size_t first = 0) {
  TSentenceReader reader;
  TDisplayUpdate shown;
  for (std::size_t at = 0; at < log.size(); at += at == 0 && first > 0 ? first : size) {
    const std::string_view read = log.substr(at, at == 0 && first > 0 ? first : size);
    const TDisplayUpdate u = reader.Read(read);
    EXPECT_LE(u.Remainder.value_or("").size(), read.size());
    EXPECT_EQ(u.Remainder.value_or("").find('\0'), std::string::npos);
    EXPECT_LE(reader.Carried(), kMaxSentence);
    ShowUpdate(shown, u);
  }
  shown.Remainder.reset();
  return shown;
}

class RecordedLogAnyReceiver : public testing::TestWithParam<std::string> {};

// The read that brought the first fix counts reads; everything else ends the
// same however the log is cut, but for what the last 10 reads did not renew.
// So each cut is held to one read of all but its last 10 reads, then those.
TEST_P(RecordedLogAnyReceiver, ReadsAtEverySpeedEndAsOneWholeRead) {
  const std::string log = ReadLog(GetParam());
  const TDisplayUpdate whole = ShownAfter(log, log.size());
  EXPECT_EQ(whole.Error, std::nullopt);
  EXPECT_EQ(whole.FirstFix.value_or("1"), "1");
  // A second's read at each line speed (10 bits a byte), and an odd size.
  for (const std::size_t size : {60, 480, 960, 3840, 11520, 7}) {
    SCOPED_TRACE(std::to_string(size) + " bytes a read");
    const std::size_t reads = (log.size() + size - 1) / size;
    const std::size_t head = reads > 10 ? (reads - 10) * size : 0;
    TDisplayUpdate cut = ShownAfter(log, size);
    TDisplayUpdate held = ShownAfter(log, size, head);
    EXPECT_EQ(cut.InView.has_value(), whole.InView.has_value());

    // The first fix came in the read that brought the first fixed GGA.
    EXPECT_EQ(cut.FirstFix.has_value(), whole.FirstFix.has_value());
    if (cut.FirstFix) {
      const std::size_t read = std::stoul(*cut.FirstFix);
      EXPECT_TRUE(ShownAfter(log.substr(0, read * size), size * read).FirstFix);
      EXPECT_FALSE(ShownAfter(log.substr(0, (read - 1) * size), size * read).FirstFix);
    }
    cut.FirstFix = held.FirstFix = whole.FirstFix;
    EXPECT_EQ(cut, held);
    cut.InView = whole.InView;
    EXPECT_EQ(cut, whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RecordedLogAnyReceiver, testing::ValuesIn(LogNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (const char c : info.param.substr(0, info.param.find('.')))
                             name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                           return name;
                         });

struct LastFix {
  const char* file;
  TDisplayUpdate shown;
};

TDisplayUpdate Shown(bool fixed, const char* satellites, const char* lat, const char* lon,
                     const char* hemisphere, const char* local) {
  TDisplayUpdate u;
  u.FixText = fixed ? "已定位" : "尚未定位";
  u.FixColor = fixed ? clGreen : clRed;
  u.Satellites = satellites;
  u.Latitude = lat;
  u.Longitude = lon;
  u.Hemisphere = hemisphere;
  u.LocalTime = local;
  return u;
}

// Read off the logs by hand: the last whole GGA and the last whole RMC with
// status A.
const LastFix kLastFixes[] = {
    // Its last RMC is cut short: the one before it holds.
    {"gpsd-ublox-8.nmea",
     Shown(true, "12", "4404.14081", "12118.85894", "北半球 西半球", "2017/01/10 08:10:52")},
    // Line 9 is its one whole RMC with status A; later ones say V, and line
    // 16's is cut by NULs.
    {"gpsd-gp-320fw-2019-04-07-coldboot.nmea",
     Shown(false, "00", "4808.9993", "01135.0798", "北半球 東半球", "2019/04/07 08:03:45")},
};

TEST(RecordedLogLastFix, IsTheOneReadByHand) {
  for (const LastFix& c : kLastFixes) {
    const std::string log = ReadLog(c.file);
    TDisplayUpdate shown = ShownAfter(log, 960);
    EXPECT_EQ(shown.FixText, c.shown.FixText) << c.file;
    EXPECT_EQ(shown.FixColor, c.shown.FixColor) << c.file;
    EXPECT_EQ(shown.Satellites, c.shown.Satellites) << c.file;
    EXPECT_EQ(shown.Latitude, c.shown.Latitude) << c.file;
    EXPECT_EQ(shown.Longitude, c.shown.Longitude) << c.file;
    EXPECT_EQ(shown.Hemisphere, c.shown.Hemisphere) << c.file;
    EXPECT_EQ(shown.LocalTime, c.shown.LocalTime) << c.file;
  }
}

// Read off a GPS and BeiDou log by hand at 9600 baud: its last GSV groups
// (GPS 5 parts, 20 satellites; BeiDou 3 parts, 12) and its last GSA of each
// talker, whose field after VDOP is no system ID; its first fixed GGA ends in
// the second read.
TEST(RecordedLogSky, IsTheOneReadByHand) {
  const TDisplayUpdate shown = ShownAfter(ReadLog("gpsd-beidou-bd.nmea"), 960);
  EXPECT_EQ(shown.Altitude, "196.4");
  EXPECT_EQ(shown.Speed, "0.4");  // 0.23 knots
  EXPECT_EQ(shown.Course, "4.94");
  EXPECT_EQ(shown.FixMode, "3D");
  EXPECT_EQ(shown.Pdop, "2.1");
  EXPECT_EQ(shown.Hdop, "1.1");
  EXPECT_EQ(shown.Vdop, "1.8");
  EXPECT_EQ(shown.FirstFix, "2");
  ASSERT_TRUE(shown.InView);
  std::vector<std::string> bd, gp, used;
  for (const TSatellite& s : *shown.InView) {
    EXPECT_EQ(s.Signal, "");
    (s.Talker == "BD" ? bd : gp).push_back(s.Id);
    if (s.Used) used.push_back(s.Talker + s.Id);
  }
  EXPECT_EQ(bd, (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08", "09",
                                          "10", "13", "14"}));
  EXPECT_EQ(gp,
            (std::vector<std::string>{"01", "07", "08", "09", "10", "12", "14", "15", "18", "20",
                                      "22", "23", "25", "26", "27", "28", "29", "30", "31", "32"}));
  EXPECT_EQ(used,
            (std::vector<std::string>{"BD02", "BD03", "BD04", "GP12", "GP14", "GP25", "GP32"}));
  EXPECT_EQ(shown.InView->at(24), (TSatellite{"GP", "", "25", "76", "102", "50", true}));
  EXPECT_EQ(shown.InView->at(4), (TSatellite{"BD", "", "05", "11", "258", "", false}));
}

TEST(Corpus, HoldsEveryLog) { EXPECT_EQ(LogNames().size(), 28U); }

}  // namespace
