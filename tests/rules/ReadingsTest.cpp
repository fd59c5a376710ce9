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
  bool Named;

  friend bool operator==(const TRow&, const TRow&) = default;
  friend void PrintTo(const TRow& row, std::ostream* os) {
    *os << row.Control << " \"" << row.Text << "\"" << (row.OwnText ? " own" : "")
        << (row.Named ? " named" : "");
  }
};

std::vector<TRow> Rows(const std::vector<TReading>& readings) {
  std::vector<TRow> rows;
  for (const TReading& r : readings) {
    rows.push_back({std::string(r.Control), *r.Text, r.OwnText, r.Named});
  }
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
  EXPECT_EQ(Rows(readings), (std::vector<TRow>{{"Label11", "已定位", true, true},
                                               {"Label9", "08", false, true},
                                               {"Edit2", "2503.1", false, true},
                                               {"Label7", "北半球", true, true},
                                               {"Edit1", "12134.5", false, true},
                                               {"Label5", "2024/05/12 11:30:00", false, true},
                                               {"Label3", "$GPVTG,\r\n", false, false}}));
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
            (std::vector<TRow>{{"Edit2", "", false, true}, {"Label3", "", false, false}}))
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

TEST(Readings, FixColourGoesToTheFixState) { EXPECT_EQ(kFixColorControl, "Label11"); }

}  // namespace
