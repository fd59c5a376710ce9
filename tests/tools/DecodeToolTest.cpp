// Runs the real satwatcher-decode binary: standard input from a file, output
// and errors captured, exit status checked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when it did not exit normally
};

// An unnamed temporary file holding `content`, rewound.
std::FILE* TempFile(const std::string& content) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  std::fwrite(content.data(), 1, content.size(), f);
  std::fflush(f);
  std::rewind(f);
  return f;
}

std::string ReadBack(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  return text;
}

ToolRun RunDecode(const std::vector<std::string>& args, const std::string& input,
                  const char* stdoutPath = nullptr) {
  ToolRun run;
  std::FILE* in = TempFile(input);
  std::FILE* out = TempFile("");
  std::FILE* err = TempFile("");
  if (in == nullptr || out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return run;
  }

  std::vector<char*> argv;
  std::string binary = SATWATCHER_DECODE_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    int outFd = fileno(out);
    if (stdoutPath != nullptr) outFd = open(stdoutPath, O_WRONLY);
    if (outFd < 0 || dup2(fileno(in), 0) < 0 || dup2(outFd, 1) < 0 || dup2(fileno(err), 2) < 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = ReadBack(out);
  run.err = ReadBack(err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return run;
}

const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";

std::string Rmc(const std::string& time, const std::string& date) {
  return "$GPRMC," + time + ",A,2503.1,N,12134.5,E,0.0,0.0," + date + ",,,A*5B\r\n";
}

// Pieces of the expected JSON lines.
const std::string kFixed = R"("FixText":"已定位","FixColor":"green",)";
const std::string kNotFixed = R"("FixText":"尚未定位","FixColor":"red",)";
const std::string kTaipei =
    R"("Latitude":"2503.1","Longitude":"12134.5","Hemisphere":"北半球 東半球",)";
const std::string kTail = R"("Remainder":"120524,,,A*5B\u000d\u000a"})";
const std::string kGgaJson =
    R"($GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\u000d\u000a)";
const std::string kRmcJson =
    R"($GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\u000d\u000a)";

std::string At(const std::string& local) { return R"("LocalTime":")" + local + R"(",)"; }
std::string Failed(const std::string& composed) {
  return R"("Error":"')" + composed + R"(' is not a valid date and time"})";
}

struct ExampleCase {
  const char* name;
  std::string text;
  std::string json;  // without the line feed
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolExamples : public testing::TestWithParam<ExampleCase> {};

TEST_P(DecodeToolExamples, PrintsTheUpdateAsOneJsonLine) {
  const ToolRun run = RunDecode({}, GetParam().text);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().json + "\n");
}

// Every example the decoder and the time stamp are described with, end to end.
const ExampleCase kExamples[] = {
    {"TwoLineExample", kGga + kRmc,
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"DifferentialFix",
     "$GPGGA,033000.00,2503.1,N,12134.5,E,2,08,1.0,50.0,M,15.0,M,,*52\r\n" + kRmc,
     "{" + kNotFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"FirstLineNotGga", "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n" + kRmc,
     "{" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"RmcFirstWithLineFeed", kRmc + kGga, R"({"Remainder":")" + kGgaJson + R"("})"},
    {"RmcAloneWithoutLineFeed", "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B",
     "{" + kTaipei + At("2024/05/12 11:30:00") + R"("Remainder":"120524,,,A*5B"})"},
    {"GgaWithoutComma", "$GPGGA", R"({"Remainder":"$GPGGA"})"},
    {"RmcStatusV", kGga + "$GPRMC,033000.00,V,,,,,,,120524,,,N*7E\r\n",
     "{" + kFixed + R"("Satellites":"08","Remainder":"V,,,,,,,120524,,,N*7E\u000d\u000a"})"},
    {"RmcStatusEmpty", kGga + "$GPRMC,,,,,,,,,,,,*67\r\n",
     "{" + kFixed + R"("Satellites":"08","Remainder":",,,,,,,,,,*67\u000d\u000a"})"},
    {"EmptyAndLowerCaseHemispheres",
     kGga + "$GPRMC,033000.00,A,2503.1,n,12134.5,,0.0,0.0,120524,,,A*5B\r\n",
     "{" + kFixed +
         R"("Satellites":"08","Latitude":"2503.1","Longitude":"12134.5","Hemisphere":"南半球 東半球",)" +
         At("2024/05/12 11:30:00") + kTail},
    {"EmptyNorthSouthWest", kGga + "$GPRMC,033000.00,A,2503.1,,12134.5,W,0.0,0.0,120524,,,A*5B\r\n",
     "{" + kFixed +
         R"("Satellites":"08","Latitude":"2503.1","Longitude":"12134.5","Hemisphere":"南半球 西半球",)" +
         At("2024/05/12 11:30:00") + kTail},
    {"GgaCutAfterLatitude", "$GPGGA,033000.00,2503.1\r\n" + kRmc,
     "{" + kNotFixed + R"("Satellites":"12134.5","Remainder":""})"},
    {"StartsMidSentence", "0.0,M,15.0,M,,*51\r\n" + kGga + kRmc,
     R"({"Remainder":")" + kGgaJson + kRmcJson + R"("})"},
    {"OtherTalkers",
     "$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n"
     "$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\r\n",
     R"({"Remainder":"$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\u000d\u000a"})"},
    {"ThirdSentenceInRemainder", kGga + kRmc + kGga,
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") +
         R"("Remainder":"120524,,,A*5B\u000d\u000a)" + kGgaJson + R"("})"},
    // The local time stamp's examples, carried by the RMC sentence.
    {"CrossesYearEnd", kGga + Rmc("200000", "311224"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2025/01/01 04:00:00") +
         R"("Remainder":"311224,,,A*5B\u000d\u000a"})"},
    {"ReachesLeapDay", kGga + Rmc("180000.00", "280224"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/02/29 02:00:00") +
         R"("Remainder":"280224,,,A*5B\u000d\u000a"})"},
    {"NoLeapDay2023", kGga + Rmc("033000.00", "290223"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + Failed("2023/02/29 03:30:00")},
    {"FractionalSeconds", kGga + Rmc("033000.999", "120524"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"EmptyDateAndTime", kGga + Rmc("", ""),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + Failed("20// ::")},
    {"Year2000", kGga + Rmc("000000", "010100"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2000/01/01 08:00:00") +
         R"("Remainder":"010100,,,A*5B\u000d\u000a"})"},
    {"Second60", kGga + Rmc("235960", "120524"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + Failed("2024/05/12 23:59:60")},
    {"Hour24", kGga + Rmc("240000", "120524"),
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + Failed("2024/05/12 24:00:00")},
    // The tool's own rules.
    {"EmptyInput", "", "{}"},
    {"CutAtFirstNul", kGga + kRmc + std::string(1, '\0') + "$GPGGA,,,,,,0,00,\r\n",
     "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail},
    {"NulFirstIsEmpty", std::string(1, '\0') + kGga + kRmc, "{}"},
    {"BytesOutsidePrintableAscii", "$GPGGA,,,,,,1,\x01\x7f\x80\xff\"\\,\t\r\n",
     "{" + kFixed + R"("Satellites":"\u0001\u007f\u0080\u00ff\"\\","Remainder":""})"},
};

INSTANTIATE_TEST_SUITE_P(Table, DecodeToolExamples, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeparatedCase {
  const char* name;
  std::string input;
  std::string out;
};

void PrintTo(const SeparatedCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolNulSeparated : public testing::TestWithParam<SeparatedCase> {};

TEST_P(DecodeToolNulSeparated, PrintsOneLinePerTextInOrder) {
  const ToolRun run = RunDecode({"-0"}, GetParam().input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().out);
}

const std::string kNul(1, '\0');
const std::string kPairJson =
    "{" + kFixed + R"("Satellites":"08",)" + kTaipei + At("2024/05/12 11:30:00") + kTail + "\n";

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

struct BadOptionCase {
  const char* name;
  const char* argument;
};

void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class DecodeToolBadOption : public testing::TestWithParam<BadOptionCase> {};

TEST_P(DecodeToolBadOption, PrintsOneUsageLineAndExits2) {
  const ToolRun run = RunDecode({GetParam().argument}, kGga + kRmc);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "usage: satwatcher-decode [-0] < received-text\n");
}

const BadOptionCase kBadOptions[] = {
    {"UnknownLetter", "-x"},   {"LongName", "--zero"}, {"Doubled", "-00"},
    {"FileName", "file.nmea"}, {"EmptyArgument", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, DecodeToolBadOption, testing::ValuesIn(kBadOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeTool, HelpGoesToStandardOutput) {
  const ToolRun run = RunDecode({"--help"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "usage: satwatcher-decode [-0] < received-text\n");
}

TEST(DecodeTool, FailedWriteIsReportedAsFailure) {
  const ToolRun run = RunDecode({}, kGga + kRmc, "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
}

}  // namespace
