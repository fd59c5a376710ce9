// The real satwatcher-decode binary, run as a user runs it: its own rules
// (reading standard input, the -0 form, the reads of --any-receiver, a capture
// file, JSON escaping, options, a failed write), and examples end to end. The decoding itself is
// the decoder's, tested on its own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Programs.h"

namespace {

// What one run of the tool left behind, as standard strings, so that EXPECT_EQ compares and prints
// it directly.
struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when it did not exit normally
};

// Runs the tool to its end with `input` as its standard input. The conversion goes by length, so
// NUL bytes in `input` reach the tool. A `stdoutFile` such as /dev/full takes the place of the
// captured output.
ToolRun RunDecode(const QStringList& args, const std::string& input,
                  const QString& stdoutFile = {}) {
  const TRun run =
      RunToEnd(DecodeToolProgram(), args, QByteArray::fromStdString(input), stdoutFile);
  // The exit code counts only after a normal exit; a crash gives -1, which no test here expects.
  return {run.Out.toStdString(), run.Err.toStdString(), run.Exited ? run.Code : -1};
}

// 65 bytes with CR LF, and the RMC below 61. The reads expected at 600 baud depend on these
// lengths, so a changed field moves where the reads are cut.
const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";

// Pieces of the expected JSON lines.
const std::string kFixed = R"("FixText":"已定位","FixColor":"green",)";
// A raw string, so its quotes stand as they are. The pieces end in a comma and must be joined in
// the order in which the tool prints its members.
const std::string kNotFixed = R"("FixText":"尚未定位","FixColor":"red",)";
const std::string kTaipei =
    R"("Latitude":"2503.1","Longitude":"12134.5","Hemisphere":"北半球 東半球",)";
// The backslashes are literal: the tool is to print CR and LF as the six characters of a JSON
// escape each. Without --any-receiver, the RMC from its date on stays in Remainder.
const std::string kTail = R"("Remainder":"120524,,,A*5B\u000d\u000a"})";

// Local time is eight hours ahead of the sentence: 033000.00 with date 120524 (ddmmyy) becomes
// 2024/05/12 11:30:00.
std::string At(const std::string& local) { return R"("LocalTime":")" + local + R"(",)"; }

struct ExampleCase {
  const char* name;
  std::string text;
  std::string json;  // without the line feed
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolExamples : public testing::TestWithParam<ExampleCase> {};

TEST_P(DecodeToolExamples, PrintsTheUpdateAsOneJsonLine) {
  const ToolRun run = RunDecode({}, GetParam().text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().json + "\n");
}

// Built from the strings above, which must stay above: constants in one source file are
// initialized in the order they are defined. The NULs are added as std::string(1, '\0') because a
// plain literal would end at its first NUL. Bytes 0x80 and 0xff are each expected as one escape,
// not read as UTF-8.
const ExampleCase kExamples[] = {
    // End to end: the update of a usual poll.
    {"TwoLineExample", kGga + kRmc,
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    // The tool's own rules.
    {"EmptyInput", "", "{}"},
    {"CutAtFirstNul", kGga + kRmc + std::string(1, '\0') + "$GPGGA,,,,,,0,00,\r\n",
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"NulFirstIsEmpty", std::string(1, '\0') + kGga + kRmc, "{}"},
    {"BytesOutsidePrintableAscii", "$GPGGA,,,,,,1,\x01\x7f\x80\xff\"\\,\t\r\n",
     "{" + kFixed + R"("Satellites":"\u0001\u007f\u0080\u00ff\"\\","Remainder":""})"},
};

// The case names become part of the test names, so each must be unique in its table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, DecodeToolExamples, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeparatedCase {
  const char* name;
  std::string input;
  std::string out;
};

void PrintTo(const SeparatedCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolNulSeparated : public testing::TestWithParam<SeparatedCase> {};

// One run gets all the texts at once, so the comparison covers their order and number as well as
// their content.
TEST_P(DecodeToolNulSeparated, PrintsOneLinePerTextInOrder) {
  const ToolRun run = RunDecode({QStringLiteral("-0")}, GetParam().input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().out);
}

const std::string kNul(1, '\0');
const std::string kPairJson =
    "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail + "\n";

// A NUL ends a text rather than parting two: one NUL alone gives one "{}", and a NUL at the end
// adds no empty text. Bytes after the last NUL still count as a text. Empty input gives no line
// here, while without -0 it gives "{}".
const SeparatedCase kSeparatedCases[] = {
    {"SeveralTexts", kGga + kRmc + kNul + "$GPGGA,,,,,,0,00,\r\n" + kNul + "x\ny" + kNul,
     kPairJson + "{" + kNotFixed + R"("Satellites":"00","Remainder":""})" + "\n" +
         R"({"Remainder":"y"})" + "\n"},
    {"LastTextWithoutNul", "a" + kNul + kGga + kRmc,
     R"({"Remainder":"a"})"
     "\n" +
         kPairJson},
    {"EmptyTextsBetweenNuls", kNul + kNul + "a" + kNul,
     "{}\n{}\n"
     R"({"Remainder":"a"})"
     "\n"},
    {"NoInputNoLines", "", ""},
    {"OneNulOneEmptyText", kNul, "{}\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, DecodeToolNulSeparated, testing::ValuesIn(kSeparatedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AnyReceiverCase {
  const char* name;
  const char* speed;
  std::string capture;
  std::vector<std::string> json;  // one line a read, without their line feeds
};

void PrintTo(const AnyReceiverCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolAnyReceiver : public testing::TestWithParam<AnyReceiverCase> {};

// Gives "" for no reads, so an empty capture must print nothing at all, not even "{}".
std::string Lines(const std::vector<std::string>& json) {
  std::string lines;
  for (const std::string& line : json) lines += line + "\n";
  return lines;
}

TEST_P(DecodeToolAnyReceiver, PrintsWhatTheWindowShowsAfterEachRead) {
  const AnyReceiverCase& c = GetParam();
  const ToolRun run =
      RunDecode({QStringLiteral("--any-receiver"), QStringLiteral("--speed"), c.speed}, c.capture);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Lines(c.json));
}

// The usual pair: what each of the 600-baud reads shows.
const std::string kShownGga = kFixed + R"("Satellites":"08",)";
const std::string kShownRmc = kTaipei + At("2024/05/12 11:30:00");
// After Remainder: the fixed GGA's altitude, the RMC's speed and course, and
// the read of the first fix.
std::string Sky(bool rmc, const char* firstFix) {
  // Altitude comes with the GGA, speed and course only once the RMC is complete. `firstFix` counts
  // reads from 1 and stays as it was in later reads.
  return std::string(R"(,"Altitude":"50.0")") + (rmc ? R"(,"Speed":"0.0","Course":"0.0")" : "") +
         R"(,"FirstFix":")" + firstFix + R"(")";
}

// At 600 baud the 126 bytes of the pair come as 60, 60 and 6. The first read stops five bytes
// short of the GGA's end; the second brings those five and 55 of the RMC, hence FirstFix "2"; the
// third brings "A*5B" and CR LF. At 4800 baud and above the pair fits in one read.
const AnyReceiverCase kAnyReceiverCases[] = {
    // 60 bytes a second: GGA ends in the second read, RMC in the third.
    {"ReadsOfTheLinesSpeed",
     "600",
     kGga + kRmc,
     {R"({"Remainder":"$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,"})",
      "{" + kShownGga + R"("Remainder":"$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,")" +
          Sky(false, "2") + "}",
      "{" + kShownGga + kShownRmc + R"("Remainder":"")" + Sky(true, "2") + "}"}},
    {"OneReadAtAHigherSpeed",
     "115200",
     kRmc + kGga,
     {"{" + kShownGga + kShownRmc + R"("Remainder":"")" + Sky(true, "1") + "}"}},
    // A NUL is one more byte: it ends no text and Label3 does not show it.
    {"NulEndsNothing",
     "9600",
     kGga + std::string(1, '\0') + "\r\n" + kRmc,
     {"{" + kShownGga + kShownRmc + R"("Remainder":"\u000d\u000a")" + Sky(true, "1") + "}"}},
    {"EmptyCaptureNoRead", "4800", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, DecodeToolAnyReceiver, testing::ValuesIn(kAnyReceiverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Not parameterized, so it runs as DecodeToolAnyReceiver.ReadsAFileNamed, without the "Table/"
// prefix of the cases above.
TEST(DecodeToolAnyReceiver, ReadsAFileNamed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("capture.nmea"));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool starts.
  std::ofstream(path.toStdString(), std::ios::binary) << kGga << kRmc;
  // Standard input holds other text, which would show in the output if the tool read it despite
  // the file name.
  const ToolRun run = RunDecode(
      {QStringLiteral("--any-receiver"), QStringLiteral("--speed"), QStringLiteral("4800"), path},
      "ignored\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{" + kShownGga + kShownRmc + R"("Remainder":"")" + Sky(true, "1") + "}\n");
}

TEST(DecodeToolAnyReceiver, FileThatCannotBeReadIsNamed) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.nmea"));
  // Two ways to fail: a path that does not exist, and one that exists but is a directory.
  for (const QString& path : {missing, dir.path()}) {
    const ToolRun run = RunDecode(
        {QStringLiteral("--any-receiver"), QStringLiteral("--speed"), QStringLiteral("600"), path},
        "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the system's reason after the colon is left open.
    EXPECT_EQ(run.err.rfind("satwatcher-decode: cannot read '" + path.toStdString() + "': ", 0), 0U)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
  }
}

struct BadOptionCase {
  const char* name;
  QStringList arguments;
  std::string message;  // the one line on standard error
};

void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolBadOption : public testing::TestWithParam<BadOptionCase> {};

TEST_P(DecodeToolBadOption, SaysWhichInOneLineAndExits2) {
  // The input is a good pair, so empty output shows that the tool refused the arguments, not that
  // it had nothing to decode.
  const ToolRun run = RunDecode(GetParam().arguments, kGga + kRmc);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "satwatcher-decode: " + GetParam().message + "\n");
}

const QString kAny = QStringLiteral("--any-receiver");
const QString kSpeed = QStringLiteral("--speed");

// Status 2 is for wrong arguments, 1 for files and writes that fail. In TwoFiles the first name is
// accepted and only 'b' is refused, before it matters whether 'a' exists. "-00" is not taken as -0
// given twice, and "+600" is refused although its number is a line speed.
const BadOptionCase kBadOptions[] = {
    {"UnknownLetter", {QStringLiteral("-x")}, "unknown option '-x'"},
    {"LongName", {QStringLiteral("--zero")}, "unknown option '--zero'"},
    {"Doubled", {QStringLiteral("-00")}, "unknown option '-00'"},
    {"FileName", {QStringLiteral("file.nmea")}, "unexpected argument 'file.nmea'"},
    {"EmptyArgument", {QString()}, "unexpected argument ''"},
    {"SpeedMissing", {kAny}, "--any-receiver needs --speed"},
    {"SpeedWithoutValue", {kAny, kSpeed}, "option '--speed' needs a line speed"},
    {"SpeedNotALineSpeed",
     {kAny, kSpeed, QStringLiteral("1000")},
     "'1000' is not a line speed for --speed"},
    {"SpeedNotANumber",
     {kAny, kSpeed, QStringLiteral("fast")},
     "'fast' is not a line speed for --speed"},
    {"SpeedWithSign",
     {kAny, kSpeed, QStringLiteral("+600")},
     "'+600' is not a line speed for --speed"},
    {"SpeedAlone", {kSpeed, QStringLiteral("600")}, "--speed goes with --any-receiver"},
    {"WithNulSeparated",
     {kAny, kSpeed, QStringLiteral("600"), QStringLiteral("-0")},
     "-0 does not go with --any-receiver"},
    {"TwoFiles",
     {kAny, kSpeed, QStringLiteral("600"), QStringLiteral("a"), QStringLiteral("b")},
     "unexpected argument 'b'"},
};

INSTANTIATE_TEST_SUITE_P(Table, DecodeToolBadOption, testing::ValuesIn(kBadOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTool, HelpGoesToStandardOutput) {
  const ToolRun run = RunDecode({QStringLiteral("--help")}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "usage: satwatcher-decode [-0] < received-text\n"
            "       satwatcher-decode --any-receiver --speed N [file]\n");
}

TEST(DecodeTool, FailedWriteIsReportedAsFailure) {
  // Linux fails each write to /dev/full with "no space left", so the tool decodes a good pair but
  // cannot deliver it.
  const ToolRun run = RunDecode({}, kGga + kRmc, QStringLiteral("/dev/full"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
}

}  // namespace
