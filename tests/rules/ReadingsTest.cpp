// Which control shows which reading of a decoding pass, on both front ends.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Readings.h"

namespace {

// A field of the update, the control that shows it, and whether it holds the
// program's own text rather than received bytes; in the order a tick writes
// them.
struct TFieldRow {
  const char* Name;
  std::optional<std::string> TDisplayUpdate::*Field;
  std::string_view Control;
  bool OwnText;

  friend void PrintTo(const TFieldRow& row, std::ostream* os) { *os << row.Name; }
};

const TFieldRow kFields[] = {
    {"FixText", &TDisplayUpdate::FixText, "Label11", true},
    {"Satellites", &TDisplayUpdate::Satellites, "Label9", false},
    {"Latitude", &TDisplayUpdate::Latitude, "Edit2", false},
    {"Hemisphere", &TDisplayUpdate::Hemisphere, "Label7", true},
    {"Longitude", &TDisplayUpdate::Longitude, "Edit1", false},
    {"LocalTime", &TDisplayUpdate::LocalTime, "Label5", false},
    {"Remainder", &TDisplayUpdate::Remainder, "Label3", false},
};

// Each field's text: its name, and a byte that is no UTF-8, which must come
// through as it is.
std::string TextOf(const TFieldRow& row) { return std::string(row.Name) + "\xff"; }

class OneField : public testing::TestWithParam<TFieldRow> {};

// A field alone writes its own control and no other: the others keep what
// they show.
TEST_P(OneField, ReachesItsControlAlone) {
  const TFieldRow& row = GetParam();
  TDisplayUpdate update;
  update.*row.Field = TextOf(row);

  const std::vector<TReading> readings = ReadingsOf(update);

  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].Control, row.Control);
  EXPECT_EQ(*readings[0].Text, TextOf(row));
  EXPECT_EQ(readings[0].OwnText, row.OwnText);
}

INSTANTIATE_TEST_SUITE_P(Fields, OneField, testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Readings, AFullUpdateWritesEachControlOnceInTheOrderATickWritesThem) {
  TDisplayUpdate update;
  for (const TFieldRow& row : kFields) update.*row.Field = TextOf(row);
  update.FixColor = clGreen;
  update.Error = "not shown in a control";

  const std::vector<TReading> readings = ReadingsOf(update);

  ASSERT_EQ(readings.size(), std::size(kFields));
  for (std::size_t i = 0; i < readings.size(); ++i) {
    EXPECT_EQ(readings[i].Control, kFields[i].Control) << "reading " << i;
    EXPECT_EQ(*readings[i].Text, TextOf(kFields[i])) << readings[i].Control;
  }
}

TEST(Readings, LeaveOutAbsentFieldsAndKeepEmptyOnes) {
  TDisplayUpdate update;
  EXPECT_TRUE(ReadingsOf(update).empty()) << "nothing to write: every control keeps its text";

  update.FixColor = clRed;  // a colour without a text writes nothing
  update.Error = "'2023/02/29 03:30:00' is not a valid date and time";
  EXPECT_TRUE(ReadingsOf(update).empty());

  update.Latitude = "";
  update.Remainder = "";
  const std::vector<TReading> readings = ReadingsOf(update);
  ASSERT_EQ(readings.size(), 2u) << "an empty reading is written: the control is emptied";
  EXPECT_EQ(readings[0].Control, "Edit2");
  EXPECT_EQ(*readings[0].Text, "");
  EXPECT_EQ(readings[1].Control, "Label3");
  EXPECT_EQ(*readings[1].Text, "");
}

// The fix state's colour rides with its text, and with nothing else, so the
// two never part.
TEST(Readings, TheFixColourGoesWithTheFixTextAlone) {
  for (const TColor& colour : {clGreen, clRed}) {
    TDisplayUpdate update;
    update.FixText = colour == clGreen ? "已定位" : "尚未定位";
    update.FixColor = colour;
    update.Satellites = "08";
    update.Hemisphere = "北半球 東半球";
    const std::vector<TReading> readings = ReadingsOf(update);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].Control, "Label11");
    ASSERT_NE(readings[0].Color, nullptr);
    EXPECT_EQ(*readings[0].Color, colour);
    EXPECT_EQ(readings[1].Color, nullptr) << readings[1].Control;
    EXPECT_EQ(readings[2].Color, nullptr) << readings[2].Control;
  }
}

}  // namespace
