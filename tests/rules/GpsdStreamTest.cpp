// gpsd's stream as the receiver's text: gpsd's own lines (those starting
// with "{") dropped wherever reads cut them, the rest passed on as it came,
// and its greeting told from anything else on its port.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GpsdStream.h"
#include "RowName.h"

namespace {

struct TStreamRow {
  // The reads as they came.
  std::vector<std::string> Reads;
  std::string Passed;
};

class GpsdStreamTaken : public testing::TestWithParam<TStreamRow> {};

TEST_P(GpsdStreamTaken, DropsGpsdsLinesAndPassesTheRest) {
  TGpsdStream stream;
  std::string passed;
  for (const std::string& read : GetParam().Reads) stream.Take(read, passed);
  EXPECT_EQ(passed, GetParam().Passed);
}

const std::string kWatch = R"({"class":"WATCH","enable":true,"nmea":true})"
                           "\n";
const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, GpsdStreamTaken,
    testing::Values(
        TStreamRow{{kWatch + kGga + kWatch + kGga}, kGga + kGga},
        // Cut inside gpsd's line, and just after its first byte.
        TStreamRow{{kWatch.substr(0, 10), kWatch.substr(10) + kGga}, kGga},
        TStreamRow{{"{", kWatch.substr(1), kGga}, kGga},
        // Cut just before a line's first byte: the line is judged by it.
        TStreamRow{{kGga, "{\"class\":\"ERROR\"}\n", kGga.substr(0, 5), kGga.substr(5)},
                   kGga + kGga},
        // A receiver's line passes at once, before its end has come.
        TStreamRow{{kGga.substr(0, 20)}, kGga.substr(0, 20)},
        // A brace inside a sentence is the receiver's; NUL and binary pass.
        TStreamRow{{"$X,{a}\r\n", std::string("\0\xff\n", 3)},
                   "$X,{a}\r\n" + std::string("\0\xff\n", 3)},
        // gpsd's line that never ends drops everything to its end, held nowhere.
        TStreamRow{{"{" + std::string(100000, 'x'), std::string(100000, 'y'), "\n" + kGga}, kGga}),
    [](const auto& info) { return RowName(info.index, ""); });

struct TGreetingRow {
  std::string First;
  std::optional<bool> Gpsd;
};

class GpsdGreeting : public testing::TestWithParam<TGreetingRow> {};

TEST_P(GpsdGreeting, IsToldFromWhatElseAnswers) {
  EXPECT_EQ(IsGpsdGreeting(GetParam().First), GetParam().Gpsd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GpsdGreeting,
    testing::Values(TGreetingRow{R"({"class":"VERSION","release":"3.22","proto_major":3})"
                                 "\n",
                                 true},
                    // Not all of it yet, or only its beginning.
                    TGreetingRow{R"({"class":"VERSION","rel)", true},
                    TGreetingRow{R"({"cla)", std::nullopt}, TGreetingRow{"", std::nullopt},
                    TGreetingRow{R"({"class":"DEVICES"})", false},
                    TGreetingRow{"HTTP/1.1 400 Bad", false}, TGreetingRow{kGga, false},
                    TGreetingRow{"{\n", false}),
    [](const auto& info) { return RowName(info.index, ""); });

TEST(GpsdAnswer, IsShownAsItsFirstLinePrintableAndShort) {
  EXPECT_EQ(WhatCame("HTTP/1.1 400 Bad Request\r\nServer: x\r\n"), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(WhatCame(std::string("<b>\0\x1b[31m</b>", 13)), "<b>??[31m</b>");
  EXPECT_EQ(WhatCame(std::string(100, 'a')), std::string(60, 'a') + "...");
}

}  // namespace
