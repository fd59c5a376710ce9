// The decoder against output recorded from real receivers (tests/corpus).

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReceivedTextDecoder.h"
#include "UpdateProperties.h"

namespace {

std::string ReadLog(const std::string& name) {
  std::ifstream in(std::string(SATWATCHER_CORPUS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines with their line feeds (the last one may have none).
std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t lf = log.find('\n', start);
    const std::size_t end = lf == std::string::npos ? log.size() : lf + 1;
    lines.push_back(log.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// What follows the first n commas of a line.
std::string AfterFields(const std::string& line, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) at = line.find(',', at) + 1;
  return line.substr(at);
}

int Number(const std::string& s, std::size_t at) { return std::stoi(s.substr(at, 2)); }

#ifdef _WIN32
// The Windows C runtime's names for the same two calendar calls.
std::time_t timegm(std::tm* utc) { return _mkgmtime(utc); }
void gmtime_r(const std::time_t* time, std::tm* utc) { gmtime_s(utc, time); }
#endif

// The local time of an RMC date ddmmyy and time hhmmss[.ss], worked out with
// the C library's calendar rather than the decoder's.
std::string ExpectedLocalTime(const std::string& date, const std::string& time) {
  std::tm utc{};
  utc.tm_year = 100 + Number(date, 4);
  utc.tm_mon = Number(date, 2) - 1;
  utc.tm_mday = Number(date, 0);
  utc.tm_hour = Number(time, 0);
  utc.tm_min = Number(time, 2);
  utc.tm_sec = Number(time, 4);
  const std::time_t local = timegm(&utc) + 8 * 3600;
  std::tm shifted{};
  gmtime_r(&local, &shifted);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &shifted);
  return text;
}

struct LogCase {
  const char* file;
  int pairsWithStatusA;  // GGA lines directly followed by an RMC line with status A
  int pairsWithOtherStatus;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.file; }

std::string TestName(const testing::TestParamInfo<LogCase>& info) {
  std::string name;
  for (const char* p = info.param.file; *p != '\0' && *p != '.'; ++p)
    name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
}

const LogCase kLogs[] = {
    {"gpsd-ch-4701.nmea", 27, 0},                      // CRLF
    {"gpsd-motorola-t805.nmea", 16, 9},                // bare LF
    {"gpsd-ch-4711.nmea", 0, 7},                       // GPS and GLONASS talkers mixed
    {"gpsd-gp-320fw-2019-04-07-coldboot.nmea", 0, 1},  // junk, glued lines, NULs
    {"gpsd-tomtom-mkII.nmea", 4, 0},                   // a stray byte before $GPRMC
};

class RecordedLog : public testing::TestWithParam<LogCase> {
 protected:
  void SetUp() override { log_ = ReadLog(GetParam().file); }
  std::string log_;
};

// A poll that catches a GGA sentence and the RMC sentence after it shows that
// RMC's own readings, with its date and time moved 8 hours on.
TEST_P(RecordedLog, GgaFollowedByRmcDecodesIntoThatRmcsReadings) {
  const std::vector<std::string> lines = Lines(log_);
  int withA = 0, other = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& ggaLine = lines[i];
    const std::string& rmcLine = lines[i + 1];
    if (ggaLine.rfind("$GPGGA,", 0) != 0 || rmcLine.rfind("$GPRMC,", 0) != 0) continue;
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + ggaLine + rmcLine);
    ASSERT_EQ((ggaLine + rmcLine).find('\0'), std::string::npos);

    const std::vector<std::string> gga = Fields(ggaLine);
    const std::vector<std::string> rmc = Fields(rmcLine);
    const TDisplayUpdate u = DecodeReceivedText(ggaLine + rmcLine);

    const bool fixed = gga[6] == "1";
    EXPECT_EQ(u.FixText, fixed ? "已定位" : "尚未定位");
    EXPECT_EQ(u.FixColor, fixed ? clGreen : clRed);
    EXPECT_EQ(u.Satellites, gga[7]);
    EXPECT_EQ(u.Error, std::nullopt);
    if (rmc[2] == "A") {
      ++withA;
      EXPECT_EQ(u.Latitude, rmc[3]);
      EXPECT_EQ(u.Longitude, rmc[5]);
      EXPECT_EQ(u.Hemisphere, std::string(rmc[4] == "N" ? "北半球" : "南半球") +
                                  (rmc[6] == "W" ? " 西半球" : " 東半球"));
      EXPECT_EQ(u.LocalTime, ExpectedLocalTime(rmc[9], rmc[1]));
      EXPECT_EQ(u.Remainder, AfterFields(rmcLine, 9));
    } else {
      ++other;
      EXPECT_EQ(u.Latitude, std::nullopt);
      EXPECT_EQ(u.LocalTime, std::nullopt);
      EXPECT_EQ(u.Remainder, AfterFields(rmcLine, 2));
    }
  }
  // Guards against a log that silently stopped holding what it is here for.
  EXPECT_EQ(withA, GetParam().pairsWithStatusA);
  EXPECT_EQ(other, GetParam().pairsWithOtherStatus);
}

// Polls fall anywhere in the stream and return up to 1024 bytes, cut at the
// first NUL. Whatever the slice, the decoder keeps its rules.
TEST_P(RecordedLog, AnySliceKeepsTheDecodersRules) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 1; n <= 80; ++n) lengths.push_back(n);
  for (std::size_t n = 97; n <= 1024; n += 41) lengths.push_back(n);
  lengths.push_back(1024);

  const std::string_view log = log_;
  int decoded = 0;
  for (std::size_t offset = 0; offset < log.size(); offset += 7) {
    for (const std::size_t length : lengths) {
      std::string_view text = log.substr(offset, length);
      text = text.substr(0, text.find('\0'));
      if (text.empty()) continue;  // the window decodes no empty text
      TDisplayUpdate u;
      try {
        u = DecodeReceivedText(text);
      } catch (...) {
        FAIL() << "threw at offset " << offset << ", length " << text.size();
      }
      const std::string broken = update_properties::Violation(text, u);
      ASSERT_EQ(broken, "") << "offset " << offset << ", length " << text.size();
      ++decoded;
    }
  }
  EXPECT_GT(decoded, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RecordedLog, testing::ValuesIn(kLogs), TestName);

}  // namespace
