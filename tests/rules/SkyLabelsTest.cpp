// The sky plot's labels: each beside its own dot, none over another label or
// another satellite's dot, all inside the plot, so that satellites close in
// the sky keep their names readable.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "SkyLabels.h"

namespace {

constexpr double kDot = 4;
constexpr double kGap = 1;
constexpr TSkyBox kArea{0, 0, 200, 200};

struct TLabelsCase {
  const char* Name;
  std::vector<TSkyLabel> Labels;
};

void PrintTo(const TLabelsCase& c, std::ostream* os) { *os << c.Name; }

class SkyLabels : public testing::TestWithParam<TLabelsCase> {};

bool Touches(const TSkyBox& box, const TSkyLabel& l) {
  return box.Left <= l.X + kDot + kGap + 1 && l.X - kDot - kGap - 1 <= box.Left + box.Width &&
         box.Top <= l.Y + kDot + kGap + 1 && l.Y - kDot - kGap - 1 <= box.Top + box.Height;
}

TEST_P(SkyLabels, EachBesideItsDotOverNoOtherLabelOrDot) {
  const std::vector<TSkyLabel>& labels = GetParam().Labels;
  const std::vector<TSkyBox> boxes = PlaceSkyLabels(labels, kDot, kGap, kArea);
  ASSERT_EQ(boxes.size(), labels.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE("label " + std::to_string(i));
    EXPECT_TRUE(boxes[i].Inside(kArea));
    EXPECT_TRUE(Touches(boxes[i], labels[i])) << "not beside its own dot";
    EXPECT_DOUBLE_EQ(boxes[i].Width, labels[i].Width);
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      if (j == i) continue;
      EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << "over label " << j;
      const TSkyBox dot{labels[j].X - kDot, labels[j].Y - kDot, 2 * kDot, 2 * kDot};
      EXPECT_FALSE(boxes[i].Overlaps(dot)) << "over the dot of " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plots, SkyLabels,
    testing::Values(
        TLabelsCase{"Alone", {{100, 100, 20, 10}}},
        TLabelsCase{"AtTheRightEdge", {{195, 100, 20, 10}}},
        TLabelsCase{"TwoAtOnePlace", {{60, 60, 20, 10}, {60, 60, 20, 10}}},
        TLabelsCase{"TwoADegreeApart", {{60, 60, 20, 10}, {62, 61, 20, 10}}},
        TLabelsCase{"ARowSideBySide", {{40, 100, 20, 10}, {60, 100, 20, 10}, {80, 100, 20, 10}}},
        TLabelsCase{
            "FourAtOnePlace",
            {{100, 100, 20, 10}, {100, 100, 20, 10}, {100, 100, 20, 10}, {100, 100, 20, 10}}},
        TLabelsCase{"TwoNearTheLeftEdge", {{20, 20, 20, 10}, {22, 21, 20, 10}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Where every side is taken, the label stays with its dot, to the right as
// it would be alone, or to the left where the right leaves the plot.
TEST(SkyLabelsCrowded, AFullSkyKeepsEachLabelByItsDot) {
  std::vector<TSkyLabel> crowd(12, TSkyLabel{100, 100, 20, 10});
  const std::vector<TSkyBox> boxes = PlaceSkyLabels(crowd, kDot, kGap, kArea);
  EXPECT_EQ(boxes.back(), (TSkyBox{100 + kDot + kGap, 95, 20, 10}));
  crowd.assign(12, TSkyLabel{195, 100, 20, 10});
  EXPECT_EQ(PlaceSkyLabels(crowd, kDot, kGap, kArea).back(),
            (TSkyBox{195 - kDot - kGap - 20, 95, 20, 10}));
}

}  // namespace
