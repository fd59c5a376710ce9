// The Settings text: what it is read as, and the words for one that is not
// valid.

#include <gtest/gtest.h>

#include <string>

#include "LineSettings.h"
#include "OleException.h"
#include "RowName.h"

namespace {

using TParity = TLineSettings::TParity;
using TStopBits = TLineSettings::TStopBits;

// One text that is accepted, with the value it must parse to and the text that value must write
// back. Reading and writing have fields of their own, so a failure tells which of the two went
// wrong.
struct TValidRow {
  std::string Given;
  TLineSettings Read;
  // The normal form: no blanks, no plus sign and a small parity letter, so " 4800 , o , 6 , 1 "
  // comes back as "4800,o,6,1" and "+600,n,8,1" as "600,n,8,1".
  std::string Text;
};

class ValidSettings : public testing::TestWithParam<TValidRow> {};

TEST_P(ValidSettings, AreReadIntoTheirNormalForm) {
  const TLineSettings read = ParseSettings(GetParam().Given);
  EXPECT_EQ(read, GetParam().Read);
  EXPECT_EQ(read.Text(), GetParam().Text);
  // Holds only while Text() writes nothing that ParseSettings refuses or reads otherwise; one and
  // a half stop bits, for instance, must be written as "1.5".
  EXPECT_EQ(ParseSettings(read.Text()), read) << "the normal form reads back as itself";
}

// Between them the rows use each parity letter, 5 to 8 data bits and the three stop bit values, so
// a new value needs a row here. The given text goes through RowName with the row's index because
// gtest wants unique test names without commas or blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidSettings,
    testing::Values(
        TValidRow{"600,n,8,1", {600, TParity::None, 8, TStopBits::One}, "600,n,8,1"},
        TValidRow{"9600,E,7,2", {9600, TParity::Even, 7, TStopBits::Two}, "9600,e,7,2"},
        TValidRow{" 4800 , o , 6 , 1 ", {4800, TParity::Odd, 6, TStopBits::One}, "4800,o,6,1"},
        TValidRow{"\t1200,M,8,1\t", {1200, TParity::Mark, 8, TStopBits::One}, "1200,m,8,1"},
        TValidRow{"57600,s,8,2", {57600, TParity::Space, 8, TStopBits::Two}, "57600,s,8,2"},
        TValidRow{"2400,n,5,1.5", {2400, TParity::None, 5, TStopBits::OneAndHalf}, "2400,n,5,1.5"},
        TValidRow{"+600,n,8,1", {600, TParity::None, 8, TStopBits::One}, "600,n,8,1"},
        TValidRow{"115200,m,6,1", {115200, TParity::Mark, 6, TStopBits::One}, "115200,m,6,1"},
        TValidRow{"19200,s,8,2", {19200, TParity::Space, 8, TStopBits::Two}, "19200,s,8,2"}),
    [](const auto& info) { return RowName(info.index, info.param.Given); });

// Another speed, the framing as it was: the search sets it on the line's own
// thread, where nothing may throw.
TEST(LineSettingsAtSpeed, ChangesOnlyTheSpeedAndItsText) {
  // Parity, data bits and stop bits all differ from the usual n,8,1, so a framing that fell back
  // to it on the way would show.
  const TLineSettings framed = ParseSettings("2400,e,7,2");
  const TLineSettings fast = framed.AtSpeed(115200);
  EXPECT_EQ(fast, ParseSettings("115200,e,7,2"));
  // The text is compared apart from the value: one still saying 2400 would fail here even if the
  // comparison above did not look at it.
  EXPECT_EQ(fast.Text(), "115200,e,7,2");
  // Going back to 2400 must give the first value again, so the change of speed loses nothing of
  // the framing.
  EXPECT_EQ(fast.AtSpeed(2400), framed);
}

struct TInvalidRow {
  std::string Given;
  std::string Message;
};

// A refusal is an EOleException whose whole message is compared, so rewording one in the parser
// means changing its rows here.
class InvalidSettings : public testing::TestWithParam<TInvalidRow> {};

TEST_P(InvalidSettings, AreRefusedSayingWhatToGive) {
  try {
    ParseSettings(GetParam().Given);
    // Reached only when nothing was thrown. An exception of another type passes the handler below
    // and is reported by gtest as a failure.
    FAIL() << "took \"" << GetParam().Given << "\"";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.what(), GetParam().Message);
  }
}

// The ending shared by the baud rate messages. It is a plain pointer, so the rows wrap the text
// before it in std::string to make + join them.
constexpr const char* kRates =
    "use one of 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200";

// Each row breaks one rule only, so the order of the checks is not fixed here. A comma at the end
// counts as a fifth, empty field. The message quotes the field without its blanks but the Settings
// as given: " ,n,8,1" is told as baud rate "". 99999999999 does not fit in 32 bits and must be
// refused, not wrapped round. In the last row each field is valid alone, but 1.5 does not go with
// 8 data bits.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidSettings,
    testing::Values(
        TInvalidRow{"",
                    "Invalid Settings \"\": give the baud rate, parity, data bits and stop "
                    "bits separated by commas, as in \"600,n,8,1\""},
        TInvalidRow{"600,n,8",
                    "Invalid Settings \"600,n,8\": give the baud rate, parity, data "
                    "bits and stop bits separated by commas, as in \"600,n,8,1\""},
        TInvalidRow{"600,n,8,1,",
                    "Invalid Settings \"600,n,8,1,\": give the baud rate, parity, "
                    "data bits and stop bits separated by commas, as in "
                    "\"600,n,8,1\""},
        TInvalidRow{"600,n,8,1,1",
                    "Invalid Settings \"600,n,8,1,1\": give the baud rate, parity, data bits and "
                    "stop bits separated by commas, as in \"600,n,8,1\""},
        TInvalidRow{
            "fast,n,8,1",
            std::string("Invalid baud rate \"fast\" in Settings \"fast,n,8,1\": ") + kRates},
        // Speeds serial drivers know but no receiver is set to.
        TInvalidRow{"110,n,8,1",
                    std::string("Invalid baud rate \"110\" in Settings \"110,n,8,1\": ") + kRates},
        TInvalidRow{"230400,n,8,1", std::string("Invalid baud rate \"230400\" in Settings "
                                                "\"230400,n,8,1\": ") +
                                        kRates},
        TInvalidRow{"601,n,8,1",
                    std::string("Invalid baud rate \"601\" in Settings \"601,n,8,1\": ") + kRates},
        TInvalidRow{"-600,n,8,1", std::string("Invalid baud rate \"-600\" in Settings "
                                              "\"-600,n,8,1\": ") +
                                      kRates},
        TInvalidRow{" ,n,8,1",
                    std::string("Invalid baud rate \"\" in Settings \" ,n,8,1\": ") + kRates},
        TInvalidRow{
            "600x,n,8,1",
            std::string("Invalid baud rate \"600x\" in Settings \"600x,n,8,1\": ") + kRates},
        TInvalidRow{"99999999999,n,8,1", std::string("Invalid baud rate \"99999999999\" in "
                                                     "Settings \"99999999999,n,8,1\": ") +
                                             kRates},
        TInvalidRow{"600,none,8,1",
                    "Invalid parity \"none\" in Settings \"600,none,8,1\": use n "
                    "(none), e (even), o (odd), m (mark) or s (space)"},
        TInvalidRow{"600,,8,1",
                    "Invalid parity \"\" in Settings \"600,,8,1\": use n (none), e "
                    "(even), o (odd), m (mark) or s (space)"},
        TInvalidRow{"600,n,4,1",
                    "Invalid data bits \"4\" in Settings \"600,n,4,1\": use 5, 6, 7 or 8"},
        TInvalidRow{"600,n,9,1",
                    "Invalid data bits \"9\" in Settings \"600,n,9,1\": use 5, 6, 7 or 8"},
        TInvalidRow{"600,n,8,0",
                    "Invalid stop bits \"0\" in Settings \"600,n,8,0\": use 1, 1.5 or 2"},
        TInvalidRow{"600,n,8,3",
                    "Invalid stop bits \"3\" in Settings \"600,n,8,3\": use 1, 1.5 or 2"},
        TInvalidRow{"600,n,8,1.0",
                    "Invalid stop bits \"1.0\" in Settings \"600,n,8,1.0\": use 1, 1.5 or 2"},
        TInvalidRow{"600,n,8,1.5",
                    "Invalid Settings \"600,n,8,1.5\": 1.5 stop bits go only with 5 data bits"}),
    [](const auto& info) { return RowName(info.index, info.param.Given); });

}  // namespace
