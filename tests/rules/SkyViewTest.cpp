// The sky panel as both front ends show it, made from what the reading for
// any receiver shows: the readings' texts, the table's rows and their order,
// and the marks of the plot and the bars.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "SkyView.h"

namespace {

using TValues = std::array<std::string, 7>;

TSatellite Sat(const char* talker, const char* id, const char* snr, bool used = false,
               const char* signal = "", const char* elevation = "45", const char* azimuth = "180") {
  return {talker, signal, id, elevation, azimuth, snr, used};
}

TDisplayUpdate WithSky(TSky sky) {
  TDisplayUpdate u;
  u.InView = std::move(sky);
  return u;
}

struct TValuesRow {
  const char* Name;
  TDisplayUpdate Shown;
  TFirstFixCount FirstFix;
  TValues Values;
  friend void PrintTo(const TValuesRow& row, std::ostream* os) { *os << row.Name; }
};

TDisplayUpdate AllReadings() {
  TDisplayUpdate u;
  u.Altitude = "1112.8";
  u.Speed = "2.5";
  u.Course = "271.3";
  u.FixMode = "3D";
  u.Pdop = "1.71";
  u.Hdop = "0.98";
  u.Vdop = "1.40";
  u.FirstFix = "3";  // the read's number: the window counts seconds itself
  return u;
}

TDisplayUpdate Odd() {
  TDisplayUpdate u;
  u.Altitude = "\xff-1";
  u.Course = "\x01\x7f";
  u.Hdop = "é";
  return u;
}

const TValuesRow kValueRows[] = {
    {"NothingKnown", {}, {}, {}},
    {"EveryReading",
     AllReadings(),
     {12, true},
     {"1112.8 公尺", "2.5 公里/時", "271.3°", "3D", "P 1.71  H 0.98  V 1.40", "12 秒", ""}},
    {"Searching", {}, {5, false}, {"", "", "", "", "", "搜尋中 5 秒", ""}},
    {"SearchingFromNow", {}, {0, false}, {"", "", "", "", "", "搜尋中 0 秒", ""}},
    {"NothingInView", WithSky({}), {}, {"", "", "", "", "", "", "0 顆，使用 0 顆"}},
    // Satellites, not rows: GPS 12 on two signals is one, GPS 3 and Galileo
    // 3 are two.
    {"DistinctSatellites",
     WithSky({Sat("GA", "03", "30", true), Sat("GP", "03", "31"), Sat("GP", "12", "40", true, "1"),
              Sat("GP", "12", "44", true, "7"), Sat("GL", "65", "")}),
     {},
     {"", "", "", "", "", "", "4 顆，使用 2 顆"}},
    {"NotPrintableAsciiBytes",
     Odd(),
     {},
     {"\uFFFD-1 公尺", "", "\uFFFD\uFFFD°", "", "P   H \uFFFD\uFFFD  V ", "", ""}},
};

class SkyValues : public testing::TestWithParam<TValuesRow> {};

TEST_P(SkyValues, AreTheTextsBesideTheCaptions) {
  EXPECT_EQ(MakeSkyView(GetParam().Shown, GetParam().FirstFix).Values, GetParam().Values);
}

INSTANTIATE_TEST_SUITE_P(Table, SkyValues, testing::ValuesIn(kValueRows),
                         [](const auto& info) { return std::string(info.param.Name); });

using TCells = std::array<std::string, 7>;

std::vector<TCells> Cells(const TSkyView& view) {
  std::vector<TCells> cells;
  for (const TSkyRow& row : view.Rows) cells.push_back(row.Cells);
  return cells;
}

// One row a satellite a signal, by system (GPS, GLONASS, Galileo, 北斗,
// QZSS, NavIC, then talkers of none), then number; the band's name by the
// system's table, the ID as sent when it has none; ✓ for used.
TEST(SkyView, RowsBySystemThenNumber) {
  // As the reading gives them: by talker, then signal, then number.
  const TSky sky{
      Sat("BD", "11", "25", false, "B"), Sat("GA", "05", "38", true, "7"),
      Sat("GA", "05", "33", false, "1"), Sat("GB", "08", "20", false, "1"),
      Sat("GI", "03", "", false, "5"),   Sat("GL", "65", "", false, ""),
      Sat("GN", "07", "41", true, "3"),  Sat("GP", "02", "45", true, "1"),
      Sat("GP", "12", "39", false, "1"), Sat("GP", "02", "44", true, "7"),
      Sat("GQ", "02", "30", false, "A"), Sat("GP", "40", "36", false, "9"),
  };
  const std::vector<TCells> expected{
      {"GPS", "02", "L1 C/A", "45", "180", "45", "✓"},
      {"GPS", "02", "L5-I", "45", "180", "44", "✓"},
      {"GPS", "12", "L1 C/A", "45", "180", "39", ""},
      {"GPS", "40", "9", "45", "180", "36", ""},  // reserved in the table: as sent
      {"GLONASS", "65", "", "45", "180", "", ""},
      {"Galileo", "05", "E5a", "45", "180", "33", ""},
      {"Galileo", "05", "L1-BC", "45", "180", "38", "✓"},
      {"北斗", "08", "B1I", "45", "180", "20", ""},
      {"北斗", "11", "B2I", "45", "180", "25", ""},
      {"QZSS", "02", "L6E", "45", "180", "30", ""},
      {"NavIC", "03", "L1-SPS", "45", "180", "", ""},
      {"GN", "07", "3", "45", "180", "41", "✓"},
  };
  const TSkyView view = MakeSkyView(WithSky(sky), {});
  EXPECT_EQ(Cells(view), expected);

  std::vector<std::string> labels;
  for (const TSkyMark& mark : view.Marks) labels.push_back(mark.Label);
  EXPECT_EQ(labels, (std::vector<std::string>{"G02", "G12", "G40", "R65", "E05", "C08", "C11",
                                              "J02", "I03", "07"}));
  EXPECT_EQ(view.Values[6], "10 顆，使用 3 顆");
}

// NMEA 4.11's signal IDs, system by system, and what the table does not hold.
TEST(SkyView, SignalNames) {
  const std::array<std::array<const char*, 3>, 48> names{{
      {"GP", "1", "L1 C/A"},  {"GP", "2", "L1 P(Y)"}, {"GP", "3", "L1 M"},
      {"GP", "4", "L2 P(Y)"}, {"GP", "5", "L2C-M"},   {"GP", "6", "L2C-L"},
      {"GP", "7", "L5-I"},    {"GP", "8", "L5-Q"},    {"GP", "9", "9"},
      {"GL", "1", "G1 C/A"},  {"GL", "2", "G1 P"},    {"GL", "3", "G2 C/A"},
      {"GL", "4", "G2 P"},    {"GL", "5", "5"},       {"GA", "1", "E5a"},
      {"GA", "2", "E5b"},     {"GA", "3", "E5 a+b"},  {"GA", "4", "E6-A"},
      {"GA", "5", "E6-BC"},   {"GA", "6", "L1-A"},    {"GA", "7", "L1-BC"},
      {"GA", "8", "8"},       {"GB", "1", "B1I"},     {"BD", "2", "B1Q"},
      {"GB", "3", "B1C"},     {"GB", "4", "B1A"},     {"GB", "5", "B2-a"},
      {"GB", "6", "B2-b"},    {"GB", "7", "B2 a+b"},  {"GB", "8", "B3I"},
      {"GB", "9", "B3Q"},     {"GB", "A", "B3A"},     {"GB", "B", "B2I"},
      {"GB", "C", "B2Q"},     {"GB", "D", "D"},       {"QZ", "4", "LIS"},
      {"GQ", "2", "L1C (D)"}, {"GQ", "3", "L1C (P)"}, {"GQ", "9", "L6D"},
      {"GI", "1", "L5-SPS"},  {"GI", "2", "S-SPS"},   {"GI", "3", "L5-RS"},
      {"GI", "4", "S-RS"},    {"GI", "6", "6"},       {"GP", "0", "全部訊號"},
      {"GN", "1", "1"},       {"GP", "b", "b"},       {"GP", "\xff", "\uFFFD"},
  }};
  for (const auto& [talker, signal, name] : names)
    EXPECT_EQ(SignalName(talker, signal), name) << talker << " " << signal;
  EXPECT_EQ(SignalName("GP", ""), "");
}

// One mark a satellite, on its strongest signal: its place north up, its
// bar, its state.
TEST(SkyView, MarksOnTheStrongestSignal) {
  const TSky sky{
      Sat("GA", "03", "30", true, "", "90", "0"),      // the zenith
      Sat("GP", "03", "55", false, "", "0", "90"),     // east on the rim, bar full
      Sat("GP", "12", "20", true, "1", "30", "0"),     // north
      Sat("GP", "12", "25", true, "7", "60", "180"),   // stronger: south
      Sat("GL", "70", "", false, "", "0", "270"),      // west, not tracked
      Sat("GB", "11", "x", false, "", "", "10"),       // no place, tracked
      Sat("GQ", "02", "10", false, "", "95", "10"),    // elevation beyond the zenith
      Sat("GI", "03", "10", false, "", "10", "\xb0"),  // azimuth not a number
  };
  const TSkyView view = MakeSkyView(WithSky(sky), {});
  ASSERT_EQ(view.Marks.size(), 7U);
  struct TExpected {
    const char* Label;
    std::optional<double> X, Y;
    double Bar;
    TSkyState State;
  };
  const TExpected expected[] = {
      {"G03", 1.0, 0.0, 1.0, TSkyState::Tracked},
      {"G12", 0.0, 1.0 / 3.0, 0.5, TSkyState::Used},
      {"R70", -1.0, 0.0, 0.0, TSkyState::NotTracked},
      {"E03", 0.0, 0.0, 0.6, TSkyState::Used},
      {"C11", std::nullopt, std::nullopt, 0.0, TSkyState::Tracked},
      {"J02", std::nullopt, std::nullopt, 0.2, TSkyState::Tracked},
      {"I03", std::nullopt, std::nullopt, 0.2, TSkyState::Tracked},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TSkyMark& mark = view.Marks[i];
    const TExpected& e = expected[i];
    SCOPED_TRACE(e.Label);
    EXPECT_EQ(mark.Label, e.Label);
    ASSERT_EQ(mark.X.has_value(), e.X.has_value());
    ASSERT_EQ(mark.Y.has_value(), e.Y.has_value());
    if (e.X) {
      EXPECT_NEAR(*mark.X, *e.X, 1e-9);
      EXPECT_NEAR(*mark.Y, *e.Y, 1e-9);
    }
    EXPECT_DOUBLE_EQ(mark.Bar, e.Bar);
    EXPECT_EQ(mark.State, e.State);
  }
  EXPECT_EQ(view.Values[6], "7 顆，使用 2 顆");
}

// Received bytes in the table and the labels: printable ASCII as it is,
// anything else U+FFFD, so every text is UTF-8.
TEST(SkyView, ReceivedBytesThatAreNotPrintableAscii) {
  const TSkyView view =
      MakeSkyView(WithSky({{"Z\x80", "\n", "7", "4\xe5", "\xff\xfe", "4\x7f", false}}), {});
  ASSERT_EQ(view.Rows.size(), 1U);
  EXPECT_EQ(view.Rows[0].Cells,
            (TCells{"Z\uFFFD", "7", "\uFFFD", "4\uFFFD", "\uFFFD\uFFFD", "4\uFFFD", ""}));
  EXPECT_EQ(view.Marks.at(0).Label, "7");
}

}  // namespace
