// The serial control's words as it reports them, and which device a port's
// variable names.

#include <gtest/gtest.h>

#include <string>

#include "OleException.h"
#include "PortNames.h"
#include "RowName.h"
#include "ScopedVariable.h"

namespace {

// --- A failure's text ----------------------------------------------------------

struct TCleanRow {
  std::string Raw;
  std::string Clean;
};

class FailureText : public testing::TestWithParam<TCleanRow> {};

TEST_P(FailureText, LosesTrailingBlanksControlsAndStops) {
  EXPECT_EQ(CleanFailureText(GetParam().Raw), GetParam().Clean);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FailureText,
    testing::Values(
        // As FormatMessage ends the system's words.
        TCleanRow{"The device is not ready.\r\n", "The device is not ready"},
        TCleanRow{"No such file or directory", "No such file or directory"},
        TCleanRow{"Ends in a bracket (port 4)", "Ends in a bracket (port 4)"},
        TCleanRow{"Trailing dots... \t", "Trailing dots"},
        TCleanRow{"Inner. stops. stay.", "Inner. stops. stay"}, TCleanRow{" . \x01\x7f", ""},
        TCleanRow{"", ""},
        // U+00A0 no-break space, U+3000 ideographic space, U+0085 and U+009C
        // (C1 controls).
        TCleanRow{"Gone\xc2\xa0", "Gone"}, TCleanRow{"裝置不存在\xe3\x80\x80", "裝置不存在"},
        TCleanRow{"Gone\xc2\x85.\xc2\x9c", "Gone"},
        // Another script's full stop is part of what it says.
        TCleanRow{"裝置不存在。", "裝置不存在。"}, TCleanRow{"Außer Betrieb. ", "Außer Betrieb"},
        // A stray byte is not a blank, nor is half a character.
        TCleanRow{"Gone\xff.", "Gone\xff"}, TCleanRow{"Gone\xe3\x80.", "Gone\xe3\x80"},
        // As strerror ends them, and a last line feed.
        TCleanRow{"No such file or directory.\r\n", "No such file or directory"},
        TCleanRow{"No-break\u00a0.\u3000", "No-break"},
        TCleanRow{"C1 controls\u0085\u009f", "C1 controls"},
        // Bytes that are not such characters in UTF-8 stay: a lone Latin-1
        // no-break space or C1 byte, an overlong full stop.
        TCleanRow{"Latin-1\xa0", "Latin-1\xa0"}, TCleanRow{"Byte\x85", "Byte\x85"},
        TCleanRow{"Cut\xe3\x80", "Cut\xe3\x80"}, TCleanRow{"Overlong\xc0\xae", "Overlong\xc0\xae"}),
    [](const auto& info) { return RowName(info.index, ""); });

TEST(FailureText, IsCleanedWhenThrown) {
  try {
    ThrowOleException("Cannot open port 4: COM4 does not exist.\r\n");
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_STREQ(e.what(), "Cannot open port 4: COM4 does not exist");
  }
}

// --- Which device a port number stands for --------------------------------------

TEST(PortNames, TheVariableNamesItsOwnPortsDevice) {
  TScopedVariable com4("SATWATCHER_COM4", "COM7");
  TScopedVariable com3("SATWATCHER_COM3", std::nullopt);
  EXPECT_EQ(NamedDevice(4), "COM7");
  EXPECT_EQ(NamedDevice(3), std::nullopt) << "another port's variable is not this one's";

  // Bytes as the user gave them, in whatever code page: not read as text.
  com4.Set("\\\\.\\\xa4\x77\xa9\x77");
  EXPECT_EQ(NamedDevice(4), "\\\\.\\\xa4\x77\xa9\x77");
}

TEST(PortNames, AnUnsetOrEmptyVariableNamesNothing) {
  TScopedVariable com4("SATWATCHER_COM4", std::nullopt);
  EXPECT_EQ(NamedDevice(4), std::nullopt);
  com4.Set("");
  EXPECT_EQ(NamedDevice(4), std::nullopt);
}

}  // namespace
