// Judging a line speed by what the line brought: the tally a read adds to,
// the verdict at a speed tried, and only noise at the speed found.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "RowName.h"
#include "SpeedSearch.h"

void PrintTo(const TSpeedTally& t, std::ostream* out) {
  *out << "{" << t.Sentences << " sentences, " << t.Bytes << " bytes, " << t.Foreign << " foreign";
  if (t.NoiseSince) {
    *out << ", noise from " << t.NoiseSince->time_since_epoch().count() << " to "
         << t.LastNoise.time_since_epoch().count();
  }
  *out << "}";
}

namespace {

using std::chrono::milliseconds;

TClock::TTime At(int ms) { return TClock::TTime{} + milliseconds(ms); }

TSpeedTally Tally(std::size_t sentences, std::size_t bytes, std::size_t foreign,
                  std::optional<int> noiseFrom = std::nullopt, int noiseTo = 0) {
  TSpeedTally t;
  t.Sentences = sentences;
  t.Bytes = bytes;
  t.Foreign = foreign;
  if (noiseFrom) t.NoiseSince = At(*noiseFrom);
  if (noiseFrom) t.LastNoise = At(noiseTo);
  return t;
}

struct TJudgedRow {
  std::string Name;
  TSpeedTally Tally;
  TSpeedVerdict Verdict;
  bool OnlyNoise;
};

class SpeedJudged : public testing::TestWithParam<TJudgedRow> {};

TEST_P(SpeedJudged, AtATriedSpeedAndAtTheSpeedFound) {
  EXPECT_EQ(VerdictAtTriedSpeed(GetParam().Tally), GetParam().Verdict);
  EXPECT_EQ(OnlyNoiseAtFoundSpeed(GetParam().Tally), GetParam().OnlyNoise);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeedJudged,
    testing::Values(
        TJudgedRow{"Silent", Tally(0, 0, 0), TSpeedVerdict::Undecided, false},
        TJudgedRow{"ASentence", Tally(1, 0, 0), TSpeedVerdict::Right, false},
        TJudgedRow{"ASentenceAfterNoise", Tally(1, 20, 20), TSpeedVerdict::Right, false},
        TJudgedRow{"AStrayLineError", Tally(0, 100, 7), TSpeedVerdict::Undecided, false},
        TJudgedRow{"ForeignBytes", Tally(0, 8, 8, 0, 0), TSpeedVerdict::Wrong, false},
        // Noise shows in the first few bytes, a quarter or more of them
        // foreign; a cut character or two as the line opens, or a line
        // error in text, is no noise.
        TJudgedRow{"ThreeForeignOfTheFirstFew", Tally(0, 5, 3, 0, 0), TSpeedVerdict::Wrong, false},
        TJudgedRow{"ThreeForeignInAQuarter", Tally(0, 12, 3, 0, 0), TSpeedVerdict::Wrong, false},
        TJudgedRow{"ACutCharacter", Tally(0, 2, 2), TSpeedVerdict::Undecided, false},
        TJudgedRow{"ThreeForeignInText", Tally(0, 13, 3), TSpeedVerdict::Undecided, false},
        // Text that may still end in a sentence, up to two of the longest.
        TJudgedRow{"TextTwoSentencesLong", Tally(0, 2 * kMaxSentence - 1, 0),
                   TSpeedVerdict::Undecided, false},
        TJudgedRow{"TextWithoutASentence", Tally(0, 2 * kMaxSentence, 0, 0, 0),
                   TSpeedVerdict::Wrong, false},
        TJudgedRow{"NoiseForAlmostThreeSeconds", Tally(0, 900, 900, 1000, 3999),
                   TSpeedVerdict::Wrong, false},
        TJudgedRow{"NoiseForThreeSeconds", Tally(0, 900, 900, 1000, 4000), TSpeedVerdict::Wrong,
                   true}),
    [](const auto& info) { return RowName(info.index, info.param.Name); });

// What reads at given times add up to. A read is the tally TLineCounter
// makes of it.
struct TAddedRow {
  std::string Name;
  TSpeedTally Before;
  TLineTally Read;
  int AtMs;
  TSpeedTally After;
};

class SpeedTallyAdded : public testing::TestWithParam<TAddedRow> {};

TEST_P(SpeedTallyAdded, ByOneRead) {
  EXPECT_EQ(Added(GetParam().Before, GetParam().Read, At(GetParam().AtMs)), GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeedTallyAdded,
    testing::Values(
        TAddedRow{"TextAddsUp", Tally(0, 100, 2), {.Bytes = 50, .Foreign = 3}, 5, Tally(0, 150, 5)},
        TAddedRow{"NoiseBegins",
                  Tally(0, 100, 4),
                  {.Bytes = 50, .Foreign = 4},
                  5,
                  Tally(0, 150, 8, 5, 5)},
        TAddedRow{
            "NoiseGoesOn", Tally(0, 150, 8, 5, 5), {.Bytes = 1}, 900, Tally(0, 151, 8, 5, 900)},
        TAddedRow{"SilenceIsNoNoise", Tally(0, 150, 8, 5, 5), {}, 4000, Tally(0, 150, 8, 5, 5)},
        TAddedRow{"ASentenceEndsTheNoise",
                  Tally(2, 150, 8, 5, 3000),
                  {.Bytes = 80, .Sentences = 1, .Foreign = 9},
                  3100,
                  Tally(3, 0, 0)}),
    [](const auto& info) { return RowName(info.index, info.param.Name); });

// The order the speeds are tried in holds each speed taken once.
TEST(SearchedSpeeds, AreTheSpeedsTakenMostUsedFirstThenFastestFirst) {
  EXPECT_EQ(kSearchedSpeeds, (std::array<std::int32_t, kReceiverSpeeds.size()>{
                                 4800, 9600, 38400, 115200, 57600, 19200, 2400, 1200, 600}));
}

}  // namespace
