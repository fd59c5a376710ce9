// Which control shows which reading of a decoding pass, on both front ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Readings.h"

namespace {

struct TRow {
  std::string Control;
  std::string Text;
  bool OwnText;

  friend bool operator==(const TRow&, const TRow&) = default;
  friend void PrintTo(const TRow& row, std::ostream* os) {
    *os << row.Control << " \"" << row.Text << "\"" << (row.OwnText ? " own" : "");
  }
};

std::vector<TRow> Rows(const std::vector<TReading>& readings) {
  std::vector<TRow> rows;
  for (const TReading& r : readings) rows.push_back({std::string(r.Control), *r.Text, r.OwnText});
  return rows;
}

TEST(Readings, GoToTheirControlsInTheOrderATickWritesThem) {
  TDisplayUpdate update;
  update.FixText = "已定位";
  update.FixColor = clGreen;
  update.Satellites = "08";
  update.Latitude = "2503.1";
  update.Longitude = "12134.5";
  update.Hemisphere = "北半球";
  update.LocalTime = "2024/05/12 11:30:00";
  update.Remainder = "$GPVTG,\r\n";
  update.Error = "not shown in a control";

  const std::vector<TReading> readings = ReadingsOf(update);
  EXPECT_EQ(Rows(readings), (std::vector<TRow>{{"Label11", "已定位", true},
                                               {"Label9", "08", false},
                                               {"Edit2", "2503.1", false},
                                               {"Label7", "北半球", true},
                                               {"Edit1", "12134.5", false},
                                               {"Label5", "2024/05/12 11:30:00", false},
                                               {"Label3", "$GPVTG,\r\n", false}}));
  // Each reading shows the update's own text, not a copy made on the way.
  ASSERT_EQ(readings.size(), 7u);
  EXPECT_EQ(readings[0].Text, &*update.FixText);
  EXPECT_EQ(readings[6].Text, &*update.Remainder);
}

TEST(Readings, LeaveOutAbsentFieldsAndKeepEmptyOnes) {
  TDisplayUpdate update;
  EXPECT_TRUE(ReadingsOf(update).empty()) << "nothing to write: every control keeps its text";

  update.FixColor = clRed;  // a colour without a text writes nothing
  update.Error = "'2023/02/29 03:30:00' is not a valid date and time";
  EXPECT_TRUE(ReadingsOf(update).empty());

  update.Latitude = "";
  update.Remainder = "";
  EXPECT_EQ(Rows(ReadingsOf(update)),
            (std::vector<TRow>{{"Edit2", "", false}, {"Label3", "", false}}))
      << "an empty reading is written: the control is emptied";
}

TEST(Readings, ReceivedBytesStayAsTheyCame) {
  TDisplayUpdate update;
  update.Satellites = std::string("\xa4\x77\xff", 3);  // Big5 and a stray byte
  const std::vector<TReading> readings = ReadingsOf(update);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].Control, "Label9");
  EXPECT_EQ(*readings[0].Text, std::string("\xa4\x77\xff", 3));
  EXPECT_FALSE(readings[0].OwnText) << "shown in the received text's encoding, not as UTF-8";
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
