// Which control shows which reading of a decoding pass, on both front ends:
// the readings the program's own two readings of received text give, held
// to fixed controls, texts and colours.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Readings.h"
#include "ReceivedTextDecoder.h"
#include "SentenceReader.h"

namespace {

using TShown = std::vector<std::string>;

// Each reading as "Label11 := 已定位 (own) in 0,128,0": the control, its
// text, whether it is the program's own text, and the colour it brings.
TShown Shown(const TDisplayUpdate& update) {
  TShown shown;
  for (const TReading& reading : ReadingsOf(update)) {
    std::string line = std::string(reading.Control) + " := " + *reading.Text;
    if (reading.OwnText) line += " (own)";
    if (reading.Color != nullptr) {
      line += " in " + std::to_string(reading.Color->Red) + "," +
              std::to_string(reading.Color->Green) + "," + std::to_string(reading.Color->Blue);
    }
    shown.push_back(line);
  }
  return shown;
}

struct TDecodedRow {
  const char* Name;
  bool AnyReceiver;  // read as the reading for any receiver, else the default
  std::string Received;
  TShown Readings;  // in the order a tick writes them

  friend void PrintTo(const TDecodedRow& row, std::ostream* os) { *os << row.Name; }
};

class DecodedReadings : public testing::TestWithParam<TDecodedRow> {};

TEST_P(DecodedReadings, ReachTheirControlsInOrder) {
  const TDecodedRow& row = GetParam();
  TSentenceReader reader;
  const TDisplayUpdate update =
      row.AnyReceiver ? reader.Read(row.Received) : DecodeReceivedText(row.Received);
  EXPECT_EQ(Shown(update), row.Readings);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodedReadings,
    testing::Values(
        TDecodedRow{"APairWithAFix",
                    false,
                    "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n"
                    "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n",
                    {"Label11 := 已定位 (own) in 0,128,0", "Label9 := 08", "Edit2 := 2503.1",
                     "Label7 := 北半球 東半球 (own)", "Edit1 := 12134.5",
                     "Label5 := 2024/05/12 11:30:00", "Label3 := 120524,,,A*5B\r\n"}},
        // Received bytes reach their control as they came, UTF-8 or not.
        TDecodedRow{"AByteThatIsNoUtf8",
                    false,
                    "$GPGGA,033000.00,2503.1,N,12134.5,E,1,0\xff,1.0,50.0,M,15.0,M,,*96\r\n",
                    {"Label11 := 已定位 (own) in 0,128,0", "Label9 := 0\xff", "Label3 := "}},
        // Of a receiver of today, each reading alone: the fix of an RTK
        // receiver (quality 4) is a fix, dead reckoning (6) is none.
        TDecodedRow{"AnRtkFixAlone",
                    true,
                    "$GNGGA,033000.00,2503.1,N,12134.5,E,4,12,0.8,50.0,M,15.0,M,,*48\r\n",
                    {"Label11 := 已定位 (own) in 0,128,0", "Label9 := 12", "Label3 := "}},
        TDecodedRow{"DeadReckoningAlone",
                    true,
                    "$GNGGA,033000.00,2503.1,N,12134.5,E,6,05,0.8,50.0,M,15.0,M,,*4C\r\n",
                    {"Label11 := 尚未定位 (own) in 255,0,0", "Label9 := 05", "Label3 := "}},
        TDecodedRow{"APositionAlone",
                    true,
                    "$GNRMC,033001.00,A,2503.2,S,12134.6,W,0.0,0.0,120524,,,A*4B\r\n",
                    {"Edit2 := 2503.2", "Label7 := 南半球 西半球 (own)", "Edit1 := 12134.6",
                     "Label5 := 2024/05/12 11:30:01", "Label3 := "}},
        // A sentence whose checksum is wrong gives no reading: it is left
        // unused.
        TDecodedRow{
            "AWrongChecksum",
            true,
            "$GNGGA,033000.00,2503.1,N,12134.5,E,4,12,0.8,50.0,M,15.0,M,,*49\r\n",
            {"Label3 := $GNGGA,033000.00,2503.1,N,12134.5,E,4,12,0.8,50.0,M,15.0,M,,*49\r\n"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Readings, LeaveOutAbsentFieldsAndKeepEmptyOnes) {
  TDisplayUpdate update;
  EXPECT_TRUE(ReadingsOf(update).empty()) << "nothing to write: every control keeps its text";

  update.FixColor = clRed;  // a colour without a text writes nothing
  update.Error = "'2023/02/29 03:30:00' is not a valid date and time";
  EXPECT_TRUE(ReadingsOf(update).empty());

  update.Latitude = "";
  update.Remainder = "";
  EXPECT_EQ(Shown(update), (TShown{"Edit2 := ", "Label3 := "}))
      << "an empty reading is written: the control is emptied";
}

}  // namespace
