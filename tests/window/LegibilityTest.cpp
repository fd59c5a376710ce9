// Readings a person can read: in the rendered window every reading's glyph
// cores keep most of the contrast of the colour it is drawn in, and the fix
// state is plainly green or red.

#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <string>

#include "FormFixture.h"
#include "Ink.h"

namespace {

// A GGA sentence without a fix: the fix state turns red.
constexpr std::string_view kUnfixedGga =
    "$GPGGA,033000.00,2503.1,N,12134.5,E,0,00,99.9,50.0,M,15.0,M,,*5F\r\n";

struct TReadingRow {
  const char* Name;
  std::string_view Received;
  const char* Control;
  const char* Text;  // what it shows, so the score is of the right text
  int Hue;           // the colour's hue in degrees, or -1 for none asked
};

void PrintTo(const TReadingRow& row, std::ostream* os) { *os << row.Name; }

const std::string kFix = std::string(kFixedGga) + std::string(kValidRmc);
const std::string kNoFix = std::string(kUnfixedGga) + std::string(kValidRmc);

const TReadingRow kReadings[] = {
    {"Time", kFix, "Label5", "2024/05/12 11:30:00", -1},
    {"Hemisphere", kFix, "Label7", "北半球 東半球", -1},
    {"Satellites", kFix, "Label9", "08", -1},
    {"Fixed", kFix, "Label11", "已定位", 120},
    {"NotFixed", kNoFix, "Label11", "尚未定位", 0},
    {"Longitude", kFix, "Edit1", "12134.5", -1},
    {"Latitude", kFix, "Edit2", "2503.1", -1},
};

// Its glyph cores must keep this much of the contrast of their colour.
constexpr double kLegible = 0.85;
// How far the fix state's hue may stray and still be its colour.
constexpr int kHueTolerance = 20;

class LegibilityTest : public FormFixture, public ::testing::WithParamInterface<TReadingRow> {};

TEST_P(LegibilityTest, GlyphCoresKeepTheirColoursContrast) {
  const TReadingRow& row = GetParam();
  Receive(row.Received);
  Tick();
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(row.Control));
  ASSERT_NE(control, nullptr);

  QRect area = control->rect();
  QColor ink = control->palette().color(QPalette::WindowText);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    ASSERT_EQ(edit->text(), QString::fromUtf8(row.Text));
    // Inside the box's frame, where its text is.
    const int frame = control->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1;
    area.adjust(frame, frame, -frame, -frame);
    ink = control->palette().color(QPalette::Text);
  } else {
    ASSERT_EQ(qobject_cast<QLabel*>(control)->text(), QString::fromUtf8(row.Text));
  }

  // The whole window rendered as it would be shown, at the screen's scale.
  const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal scale = window.devicePixelRatio();
  const QRect pixels(QPoint(qRound(area.translated(control->pos()).left() * scale),
                            qRound(area.translated(control->pos()).top() * scale)),
                     area.size() * scale);
  const TInkScore score = ScoreInk(window, pixels, ink);
  RecordProperty("score", QString::number(score.Score, 'f', 2).toStdString());

  EXPECT_GT(score.GlyphPixels, 20) << "no text drawn";
  EXPECT_GE(score.Score, kLegible) << row.Text << ": the glyph cores keep " << score.Score
                                   << " of the contrast of " << ink.name().toStdString();
  if (row.Hue >= 0) {
    const int hue = score.Cores.hslHue();
    const int off = std::min(std::abs(hue - row.Hue), 360 - std::abs(hue - row.Hue));
    EXPECT_LE(off, kHueTolerance) << "the cores' colour " << score.Cores.name().toStdString();
    EXPECT_GE(score.Cores.hslSaturation(), 128) << score.Cores.name().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryReading, LegibilityTest, ::testing::ValuesIn(kReadings),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
