// The words of the error boxes, as both front ends show them: what a failure
// says, the error display's full stop and title, and the last-resort report.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ApplicationErrorText.h"
#include "ErrorText.h"
#include "Report.h"
#include "RowName.h"

namespace {

// --- What a failure says -----------------------------------------------------

TEST(Report, AFailureOfNoStandardKindIsNamedByItsKind) {
  std::string shown;
  ShowReport(std::make_exception_ptr(42), [&](const TReport& report) { shown = report.Text; });
  EXPECT_EQ(shown, "int.");
}

// --- The error display's full stop -----------------------------------------

struct TStopRow {
  std::string Message;
  std::string Shown;
};

class FullStop : public testing::TestWithParam<TStopRow> {};

TEST_P(FullStop, IsAddedOnlyAfterAByteSortingAfterTheStop) {
  EXPECT_EQ(WithFullStop(GetParam().Message), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    testing::Values(TStopRow{"x", "x."}, TStopRow{"x.", "x."}, TStopRow{"x)", "x)"},
                    TStopRow{"x!", "x!"}, TStopRow{"", ""}, TStopRow{"x ", "x "},
                    TStopRow{"x-", "x-"}, TStopRow{"x/", "x/."}, TStopRow{"port 4", "port 4."},
                    TStopRow{"'20// ::'", "'20// ::'"},
                    // The last byte of a UTF-8 character sorts after the stop.
                    TStopRow{"尚未定位", "尚未定位."}, TStopRow{"x\xff", "x\xff."}),
    [](const auto& info) { return RowName(info.index, info.param.Message); });

// --- The application's title -----------------------------------------------

// The platform's lower case, as far as these file names need it; it also
// notes what it was given.
struct TLowerCase {
  std::vector<std::u16string>* Given;

  std::u16string operator()(std::u16string_view text) const {
    Given->emplace_back(text);
    std::u16string lower(text);
    for (char16_t& c : lower) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c == u'É') c = u'é';
    }
    return lower;
  }
};

struct TTitleRow {
  const char* Name;
  std::u16string ProgramFile;
  std::u16string Title;
};

class Title : public testing::TestWithParam<TTitleRow> {};

TEST_P(Title, IsTheFileNameCutAtItsFirstStopWithTheRestInLowerCase) {
  std::vector<std::u16string> given;
  EXPECT_EQ(ApplicationTitle(GetParam().ProgramFile, TLowerCase{&given}), GetParam().Title);
}

#ifdef _WIN32
constexpr bool kBackslashIsAFolder = true;
#else
constexpr bool kBackslashIsAFolder = false;
#endif

INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, Title,
    testing::Values(TTitleRow{"Program", u"satwatcher.exe", u"satwatcher"},
                    TTitleRow{"Bare", u"satwatcher", u"satwatcher"},
                    TTitleRow{"InAFolder", u"/usr/local/bin/satwatcher", u"satwatcher"},
                    TTitleRow{"CutAtFirstStop", u"GPS.Viewer.EXE", u"Gps"},
                    // A stop in a folder's name is no cut.
                    TTitleRow{"StopInTheFolder", u"build.d/Sat.Watcher.bin", u"Sat"},
                    TTitleRow{"DotFolder", u"./SatWatcher", u"Satwatcher"},
                    TTitleRow{"RestLowered", u"SATWATCHER.EXE", u"Satwatcher"},
                    TTitleRow{"FirstKeptAsItIs", u"sATWATCHER.exe", u"satwatcher"},
                    TTitleRow{"NoStop", u"SatWatcher", u"Satwatcher"},
                    TTitleRow{"OneCharacter", u"S.exe", u"S"},
                    TTitleRow{"NonAscii", u"/opt/ÉCOLE.app", u"École"},
                    TTitleRow{"LeadingStop", u".hidden", u""}, TTitleRow{"Empty", u"", u""},
                    // U+1D400, two UTF-16 units: both stay as they are.
                    TTitleRow{"SurrogatePairFirst", u"\U0001D400BC.exe", u"\U0001D400bc"},
                    // A folder on Windows; on Linux a character of the name.
                    TTitleRow{"Backslash", u"C:\\Program Files\\Sat.exe",
                              kBackslashIsAFolder ? u"Sat" : u"C:\\program files\\sat"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TitleLowerCase, IsAskedOnlyForWhatFollowsTheFirstCharacter) {
  std::vector<std::u16string> given;
  ApplicationTitle(u"\U0001D400BC.D.exe", TLowerCase{&given});
  EXPECT_EQ(given, std::vector<std::u16string>{u"BC"})
      << "the pair is one character: neither half is lowered, nor anything after the stop";

  given.clear();
  ApplicationTitle(u"/OPT/GPS.Viewer.EXE", TLowerCase{&given});
  EXPECT_EQ(given, std::vector<std::u16string>{u"PS"}) << "nor the folder";
}

// --- The last-resort report --------------------------------------------------

// The offset as the report gives it: hexadecimal digits, as many as a
// pointer of this build has.
std::string Offset(const std::string& digits) {
  return std::string(2 * sizeof(void*) - digits.size(), '0') + digits;
}

struct TReportRow {
  const char* Name;
  std::string Kind;
  std::string Module;
  std::uintptr_t Where;
  std::string Message;
  std::string Text;  // with @ for the offset
};

class LastResortReport : public testing::TestWithParam<TReportRow> {};

TEST_P(LastResortReport, NamesKindModuleAndOffsetThenTheMessage) {
  const TReportRow& row = GetParam();
  std::string expected = row.Text;
  const std::size_t at = expected.find('@');
  std::string digits;
  for (std::uintptr_t rest = row.Where; rest != 0; rest /= 16) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[rest % 16]);
  }
  expected.replace(at, 1, Offset(digits));
  EXPECT_EQ(ApplicationErrorText(row.Kind, row.Module, row.Where, row.Message), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, LastResortReport,
    testing::Values(
        TReportRow{"Plain", "EOleException", "satwatcher.exe", 0x12ab, "Port 4 is not open",
                   "Exception EOleException in module satwatcher.exe at @.\r\nPort 4 is not "
                   "open.\r\n"},
        TReportRow{"EndsInStop", "std::runtime_error", "satwatcher.exe", 0x10, "Done.",
                   "Exception std::runtime_error in module satwatcher.exe at @.\r\nDone.\r\n"},
        // Unlike the error display, any last character but a stop gets one.
        TReportRow{"EndsInBracket", "E", "m.dll", 0x1, "(port 4)",
                   "Exception E in module m.dll at @.\r\n(port 4).\r\n"},
        TReportRow{"EmptyMessage", "std::bad_alloc", "satwatcher.exe", 0, "",
                   "Exception std::bad_alloc in module satwatcher.exe at @.\r\n\r\n"},
        TReportRow{"Chinese", "EOleException", "衛星.exe", 0xabcdef, "無法開啟",
                   "Exception EOleException in module 衛星.exe at @.\r\n無法開啟.\r\n"},
        TReportRow{"Widest", "E", "m", UINTPTR_MAX, "x",
                   "Exception E in module m at @.\r\nx.\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
