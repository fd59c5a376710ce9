// Output recorded from real receivers (tests/corpus), each log played once by
// satwatcher-sim at a line speed the window is not told: the window finds the
// speed itself and ends showing the log's last fix, as satwatcher-decode reads
// the same log at that speed.
//
// The suite plays each log once, the speeds taken in turn, and of a long log
// only its last 4 KiB (cut at a line start), which keeps the whole to a few
// minutes. Every whole log at each of the three speeds (about half an hour),
// from the build folder:
//
//   SATWATCHER_RECORDED_LOGS=all tests/window/window_any_receiver_tests --gtest_filter='Corpus/*'

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "EventPump.h"
#include "FormFixture.h"
#include "Programs.h"
#include "ReceivedText.h"
#include "SimulatedReceiver.h"

namespace {

constexpr std::array kBauds{4800, 9600, 38400};
constexpr std::size_t kTailBytes = 4096;
// Time for the window to open the line before the log's first byte.
constexpr int kAfterS = 2;
// A receiver's line before the log: the window hears noise while it tries the
// speeds before the right one, and a second of a sentence that changes no
// reading lets the search end before the log's first byte.
constexpr std::string_view kLeadIn = "$GPTXT,01,01,02,ANTSTATUS=OK*3B\r\n";

struct TLogCase {
  std::string Log;
  int Baud = 0;
  bool Whole = false;  // else its last kTailBytes, from a line start
};

void PrintTo(const TLogCase& c, std::ostream* os) {
  *os << c.Log << " at " << c.Baud << (c.Whole ? "" : ", its tail");
}

std::vector<TLogCase> Cases() {
  std::vector<std::string> logs;
  for (const auto& entry : std::filesystem::directory_iterator(SATWATCHER_CORPUS_DIR)) {
    if (entry.path().extension() == ".nmea") logs.push_back(entry.path().filename().string());
  }
  std::sort(logs.begin(), logs.end());
  const bool all = qEnvironmentVariable("SATWATCHER_RECORDED_LOGS") == QLatin1String("all");
  std::vector<TLogCase> cases;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    if (all) {
      for (const int baud : kBauds) cases.push_back({logs[i], baud, true});
    } else {
      cases.push_back({logs[i], kBauds[i % kBauds.size()], false});
    }
  }
  return cases;
}

std::string Played(const TLogCase& c) {
  std::ifstream in(std::string(SATWATCHER_CORPUS_DIR) + "/" + c.Log, std::ios::binary);
  std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!c.Whole && log.size() > kTailBytes) {
    const std::size_t lineEnd = log.find('\n', log.size() - kTailBytes);
    if (lineEnd == std::string::npos) return {};
    log.erase(0, lineEnd + 1);
  }
  std::string played;
  for (int sent = 0; sent < c.Baud / 10; sent += static_cast<int>(kLeadIn.size())) {
    played += kLeadIn;
  }
  return played + log;
}

// A field of satwatcher-decode's JSON as the window shows it: received bytes
// (one code point a byte) as the memo and the readings decode them, the
// program's own texts as they are; `absent` when the field is not there.
QString Field(const QJsonObject& update, const char* name, bool received, const QString& absent) {
  if (!update.contains(QLatin1String(name))) return absent;
  QString text = update.value(QLatin1String(name)).toString();
  if (!received) return text;
  const QByteArray bytes = text.toLatin1();
  return ReceivedText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

class RecordedLog : public ::testing::TestWithParam<TLogCase> {};

TEST_P(RecordedLog, WindowFindsTheSpeedAndEndsShowingTheLastFix) {
  const TLogCase& c = GetParam();
  const std::string played = Played(c);
  ASSERT_FALSE(played.empty()) << "no log read";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("played.nmea"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(played.data(), static_cast<qint64>(played.size())),
              static_cast<qint64>(played.size()));
  }
  const QString baud = QString::number(c.Baud);
  const TRun decoded = RunToEnd(DecodeToolProgram(), {QStringLiteral("--any-receiver"),
                                                      QStringLiteral("--speed"), baud, file});
  ASSERT_TRUE(decoded.Exited && decoded.Code == 0) << decoded.Err.toStdString();
  const QList<QByteArray> lines = decoded.Out.trimmed().split('\n');
  const QJsonObject last = QJsonDocument::fromJson(lines.last()).object();

  TWindowOnSimulator on;
  ASSERT_TRUE(on.Start(
      {QStringLiteral("--replay"), file, QStringLiteral("--once"), QStringLiteral("--speed"), baud,
       QStringLiteral("--after"), QString::number(kAfterS)},
      {.AnyReceiver = true, .Speed = 0, .Port = {}, .Source = {}, .Record = {}}));
  // Else the log would begin before the window listens, on a line still at
  // the simulator's own speed.
  ASSERT_LT(on.OpenedAfterMs, kAfterS * 1000) << "the window took that long to open its line";
  TForm2Window& form = *on.form;
  const TWindowState initial = Snapshot(form);
  QStringList titles;
  QObject::connect(&form, &QWidget::windowTitleChanged,
                   [&](const QString& title) { titles << title; });
  on.PressReceive();

  // After the log's last line the simulator ends and the line hangs up: the
  // reads bring what came before it, then the loss is told in a box.
  const int lineMs = static_cast<int>(played.size() * 10 * 1000 / static_cast<std::size_t>(c.Baud));
  ASSERT_TRUE(
      PumpUntil([&] { return on.simulator.state() == QProcess::NotRunning && on.boxes.Count > 0; },
                kPumpBoundMs + kAfterS * 1000 + lineMs))
      << "the simulator is "
      << (on.simulator.state() == QProcess::NotRunning ? "done" : "still playing") << ", "
      << on.boxes.Count << " boxes";
  EXPECT_TRUE(on.simulator.ExitedWith(0));
  ASSERT_FALSE(on.boxes.Seen.empty());
  EXPECT_TRUE(on.boxes.Seen.front().Text.startsWith(QLatin1String("Lost the receiver on port 4")))
      << on.boxes.Seen.front().Text.toStdString();
  ASSERT_FALSE(titles.isEmpty()) << "the speed was never found";
  EXPECT_EQ(titles.front(), AnyReceiverTitle(c.Baud)) << "the first speed found";

  TWindowState expected = initial;
  expected.Label11 = Field(last, "FixText", false, initial.Label11);
  if (last.contains(QLatin1String("FixColor"))) {
    expected.Label11Colour =
        last.value(QLatin1String("FixColor")).toString() == QLatin1String("green") ? kGreen : kRed;
  }
  expected.Label9 = Field(last, "Satellites", true, initial.Label9);
  expected.Edit2 = Field(last, "Latitude", true, QString());
  expected.Edit1 = Field(last, "Longitude", true, QString());
  expected.Label7 = Field(last, "Hemisphere", false, initial.Label7);
  expected.Label5 = Field(last, "LocalTime", true, initial.Label5);
  TWindowState shown = Snapshot(form);
  expected.Memo1 = shown.Memo1;
  expected.Label3 = shown.Label3;
  EXPECT_EQ(shown, expected) << "satwatcher-decode's last reading: " << lines.last().toStdString()
                             << "\nthe titles shown: "
                             << titles.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Corpus, RecordedLog, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TLogCase>& info) {
                           std::string name;
                           for (const char ch :
                                info.param.Log.substr(0, info.param.Log.find('.'))) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
                           }
                           return name + "_" + std::to_string(info.param.Baud);
                         });

}  // namespace
