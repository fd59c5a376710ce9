// The one reading of a line speed from a command line, which the program,
// the decode tool and the simulator all take.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "ReceiverSpeeds.h"

namespace {

struct TSpeedRow {
  std::string_view Text;
  std::optional<std::int32_t> Speed;
};

void PrintTo(const TSpeedRow& row, std::ostream* os) { *os << '"' << row.Text << '"'; }

class ReceiverSpeedOfText : public testing::TestWithParam<TSpeedRow> {};

TEST_P(ReceiverSpeedOfText, IsAListedSpeedInDigitsOrNone) {
  EXPECT_EQ(ReceiverSpeedOf(GetParam().Text), GetParam().Speed) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReceiverSpeedOfText,
    testing::Values(TSpeedRow{"600", 600}, TSpeedRow{"9600", 9600}, TSpeedRow{"115200", 115200},
                    // Not listed: between two, beyond the fastest, the hang-up speed.
                    TSpeedRow{"1234", std::nullopt}, TSpeedRow{"230400", std::nullopt},
                    TSpeedRow{"0", std::nullopt},
                    // Not digits alone.
                    TSpeedRow{"", std::nullopt}, TSpeedRow{"+9600", std::nullopt},
                    TSpeedRow{"-600", std::nullopt}, TSpeedRow{" 9600", std::nullopt},
                    TSpeedRow{"9600 ", std::nullopt}, TSpeedRow{"96OO", std::nullopt},
                    TSpeedRow{"0x2580", std::nullopt}, TSpeedRow{"9600.0", std::nullopt},
                    // Wider than any integer: no wrap-around to a listed speed.
                    TSpeedRow{"18446744073709561216", std::nullopt}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// Every listed speed reads back as itself.
TEST(ReceiverSpeedOfText, ReadsEveryListedSpeed) {
  for (const std::int32_t speed : kReceiverSpeeds) {
    EXPECT_EQ(ReceiverSpeedOf(std::to_string(speed)), speed);
  }
}

}  // namespace
