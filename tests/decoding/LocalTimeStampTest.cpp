/*
 * Checks MakeLocalTime, which turns a ddmmyy date and an hhmmss time in UTC into local time 8
 * hours ahead. Each table row either gives the local time expected or the text composed from the
 * pieces, which the EConvertError must quote. The rows cover calendar edges, short or empty fields
 * and characters that are not digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "LocalTimeStamp.h"

namespace {

// One of `local` and `composed` is set in each row and the other is nullptr.
struct TimeCase {
  const char* name;
  const char* date;
  const char* time;
  const char* local;  // nullptr: the conversion fails
  const char* composed;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class MakeLocalTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(MakeLocalTimeTest, ConvertsOrNamesTheComposedText) {
  const TimeCase& c = GetParam();
  if (c.local != nullptr) {
    EXPECT_EQ(MakeLocalTime(c.date, c.time), c.local);
    // Must leave here: `composed` is nullptr in these rows, and a std::string cannot be made from
    // that.
    return;
  }
  try {
    const std::string local = MakeLocalTime(c.date, c.time);
    // Reached when nothing was thrown; the text wrongly read as a time goes into the failure
    // message.
    ADD_FAILURE() << "read as " << local;
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "'" + std::string(c.composed) + "' is not a valid date and time");
  }
}

// The pieces are cut by position: "120524" gives day 12, month 05 and year 24 behind a fixed "20",
// and 03:30 becomes 11:30. A date one character short, "12052", leaves "2" for the year, so "202"
// is read as year 0202. With "1205" the year is "20" alone, which is read as 2020. A blank or a
// sign inside a piece makes the conversion fail.
const TimeCase kTimeCases[] = {
    {"Morning", "120524", "033000.00", "2024/05/12 11:30:00", nullptr},
    {"CrossesYearEnd", "311224", "200000", "2025/01/01 04:00:00", nullptr},
    {"ReachesLeapDay", "280224", "180000.00", "2024/02/29 02:00:00", nullptr},
    {"LeavesLeapDay", "290224", "160000", "2024/03/01 00:00:00", nullptr},
    {"CrossesMonthEnd", "300424", "235959", "2024/05/01 07:59:59", nullptr},
    {"FractionIgnored", "120524", "033000.999", "2024/05/12 11:30:00", nullptr},
    {"Year2000", "010100", "000000", "2000/01/01 08:00:00", nullptr},
    {"Year2099RollsInto2100", "311299", "170000", "2100/01/01 01:00:00", nullptr},
    {"Year2000IsALeapYear", "290200", "000000", "2000/02/29 08:00:00", nullptr},
    {"FiveCharDateGivesThreeDigitYear", "12052", "033000", "0202/05/12 11:30:00", nullptr},
    {"ShortDateGives2020", "1205", "033000", "2020/05/12 11:30:00", nullptr},
    {"SingleDigitPieces", "1205", "1", nullptr, "20/05/12 1::"},
    {"NoLeapDay2023", "290223", "033000", nullptr, "2023/02/29 03:30:00"},
    {"MonthZero", "120024", "033000", nullptr, "2024/00/12 03:30:00"},
    {"Month13", "121324", "033000", nullptr, "2024/13/12 03:30:00"},
    {"DayZero", "000524", "033000", nullptr, "2024/05/00 03:30:00"},
    {"April31", "310424", "033000", nullptr, "2024/04/31 03:30:00"},
    {"Hour24", "120524", "240000", nullptr, "2024/05/12 24:00:00"},
    {"Minute60", "120524", "236000", nullptr, "2024/05/12 23:60:00"},
    {"Second60", "120524", "235960", nullptr, "2024/05/12 23:59:60"},
    {"EmptyFields", "", "", nullptr, "20// ::"},
    {"EmptyDate", "", "033000", nullptr, "20// 03:30:00"},
    {"EmptyTime", "120524", "", nullptr, "2024/05/12 ::"},
    {"ShortTime", "120524", "0330", nullptr, "2024/05/12 03:30:"},
    {"LetterInTime", "120524", "1x3000", nullptr, "2024/05/12 1x:30:00"},
    {"BlankInTime", "120524", " 13000", nullptr, "2024/05/12  1:30:00"},
    {"BlankInDate", "12 524", "033000", nullptr, "2024/ 5/12 03:30:00"},
    {"SeparatorInDate", "12/524", "033000", nullptr, "2024//5/12 03:30:00"},
    {"SignInDate", "-10524", "033000", nullptr, "2024/05/-1 03:30:00"},
    // Octal escapes, which end after three digits: byte B0 before a digit.
    {"EightBitByte", "12\260524", "033000", nullptr, "2024/\2605/12 03:30:00"},
};

INSTANTIATE_TEST_SUITE_P(Table, MakeLocalTimeTest, testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
