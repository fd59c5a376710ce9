/*
 * Feeds pieces of receiver output to a TLineCounter and checks its tallies of bytes, sentences and
 * foreign bytes. Each table row gives the reads in order, and one counter takes them all, so a
 * line cut between two reads must still count once. A separate test checks that Forget drops the
 * part of a line that is waiting.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "LineCounter.h"

namespace {

const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";
const std::string kMakers = "$PGRMZ,4523,f,3*2B\n";

struct CountCase {
  const char* name;
  std::vector<std::string> reads;
  std::size_t sentences;  // over all the reads
  std::size_t foreign;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class LineCounterCounts : public testing::TestWithParam<CountCase> {};

TEST_P(LineCounterCounts, SentencesAndForeignBytes) {
  TLineCounter counter;
  TLineTally sum;
  for (const std::string& read : GetParam().reads) {
    const TLineTally t = counter.Take(read);
    // Bytes is checked for each read, since it counts unfinished and foreign bytes too; the other
    // tallies are summed over the row.
    EXPECT_EQ(t.Bytes, read.size());
    sum.Sentences += t.Sentences;
    sum.Foreign += t.Foreign;
  }
  EXPECT_EQ(sum.Sentences, GetParam().sentences);
  EXPECT_EQ(sum.Foreign, GetParam().foreign);
}

// The checksum row turns *51 into *50, and the line-end row drops just the final line feed. In the
// stray bytes, 62 is a printable letter, so two of the three are foreign. The explicit length 11
// keeps the NUL in the string.
const CountCase kCounts[] = {
    {"AnyKind", {kGga + kMakers + kRmc}, 3, 0},
    {"OnlyWhenTheChecksumHolds", {kGga.substr(0, kGga.size() - 3) + "0\r\n" + kRmc}, 1, 0},
    {"OnlyWhenTheLineEnds", {kGga + kRmc.substr(0, kRmc.size() - 1)}, 1, 0},
    {"LinesJoinedAcrossReads",
     {kGga.substr(0, 9), kGga.substr(9), kRmc.substr(0, 40), kRmc.substr(40)},
     2,
     0},
    {"AfterStrayBytes", {"\xB5\x62\x01" + kGga}, 1, 2},
    {"ForeignBytes", {std::string("\0\x01\x1F\x7F\x80\xFF\t \r\n~", 11)}, 0, 7},
    {"Empty", {""}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, LineCounterCounts, testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// After the line's speed changed, the start of a line read before is no part
// of the next one.
TEST(LineCounter, ForgetDropsTheWaitingLine) {
  TLineCounter counter;
  counter.Take(kGga.substr(0, 20));
  counter.Forget();
  EXPECT_EQ(counter.Take(kGga.substr(20)).Sentences, 0U);
  // The same cut without Forget counts one, so the zero above comes from Forget.
  counter.Take(kGga.substr(0, 20));
  EXPECT_EQ(counter.Take(kGga.substr(20)).Sentences, 1U);
}

}  // namespace
