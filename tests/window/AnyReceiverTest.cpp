// The reading for receivers of any kind, end to end: the window on the
// terminal device, reading satwatcher-sim as a receiver of today ($GN
// sentences, RMC before GGA, GSA and GSV between them) at a line speed it
// finds itself or is given. After "接收" the readings show what the
// simulator's sentences say, and the title names the line's speed.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <optional>

#include "EventPump.h"
#include "FormFixture.h"
#include "SimulatedReceiver.h"

namespace {

// The fields of the last whole `type` sentence ("RMC") of any talker in
// `text` with its checksum right, `accept` taking its fields; nothing when
// there is none. Fields from the talker and type on, checksum off.
std::optional<QStringList> LastSentence(const QString& text, const QString& type,
                                        const std::function<bool(const QStringList&)>& accept) {
  const QRegularExpression sentence(
      QStringLiteral("\\$([A-Z]{2}%1,[^$*]*)\\*([0-9A-F]{2})$").arg(type));
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = lines.size(); i-- > 0;) {
    const QRegularExpressionMatch match = sentence.match(lines[i]);
    if (!match.hasMatch()) continue;
    const QByteArray body = match.captured(1).toLatin1();
    char sum = 0;
    for (const char c : body) sum = static_cast<char>(sum ^ c);
    if (static_cast<unsigned char>(sum) != match.captured(2).toUInt(nullptr, 16)) continue;
    const QStringList fields = match.captured(1).split(QLatin1Char(','));
    if (accept(fields)) return fields;
  }
  return std::nullopt;
}

// What the window shows of the last GGA and the last valid RMC in `text`,
// read as a person reads the sentences.
std::optional<TWindowState> ReadingsOf(const QString& text) {
  const auto gga =
      LastSentence(text, QStringLiteral("GGA"), [](const QStringList& f) { return f.size() >= 8; });
  const auto rmc = LastSentence(text, QStringLiteral("RMC"), [](const QStringList& f) {
    return f.size() >= 10 && f[2] == QLatin1String("A");
  });
  if (!gga || !rmc) return std::nullopt;
  TWindowState s;
  const bool fixed = (*gga)[6] == QLatin1String("1");
  s.Label11 = fixed ? QStringLiteral("已定位") : QStringLiteral("尚未定位");
  s.Label11Colour = fixed ? kGreen : kRed;
  s.Label9 = (*gga)[7];
  s.Edit2 = (*rmc)[3];
  s.Edit1 = (*rmc)[5];
  s.Label7 =
      QString((*rmc)[4] == QLatin1String("N") ? QStringLiteral("北半球")
                                              : QStringLiteral("南半球")) +
      QLatin1Char(' ') +
      ((*rmc)[6] == QLatin1String("W") ? QStringLiteral("西半球") : QStringLiteral("東半球"));
  const QDateTime utc(QDate::fromString((*rmc)[9], QStringLiteral("ddMMyy")).addYears(100),
                      QTime::fromString((*rmc)[1].left(6), QStringLiteral("HHmmss")), Qt::UTC);
  s.Label5 = utc.addSecs(8 * 3600).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
  return s;
}

struct TLiveCase {
  const char* Name;
  int Baud;   // the simulated receiver's line speed
  int Given;  // --speed; 0 for auto, found from the line
};

void PrintTo(const TLiveCase& c, std::ostream* os) { *os << c.Name; }

class AnyReceiver : public ::testing::TestWithParam<TLiveCase> {};

TEST_P(AnyReceiver, ReadingsShowTheSentencesAndTheTitleNamesTheSpeed) {
  const TLiveCase& c = GetParam();
  TWindowOnSimulator on;
  ASSERT_TRUE(on.Start({QStringLiteral("--speed"), QString::number(c.Baud)},
                       {.AnyReceiver = true, .Speed = c.Given, .Port = {}}));
  TForm2Window& form = *on.form;
  const TWindowState initial = Snapshot(form);
  // A given speed is on the line from the start; no search.
  EXPECT_EQ(form.windowTitle(), AnyReceiverTitle(c.Given));
  if (c.Given != 0) {
    EXPECT_EQ(form.MSComm1.Settings(), std::to_string(c.Given) + ",n,8,1");
  }
  QStringList titles;
  QObject::connect(&form, &QWidget::windowTitleChanged,
                   [&](const QString& title) { titles << title; });
  // Everything the window read, read after read, as the memo showed each.
  QString received;
  QString read = form.Memo1->toPlainText();
  const auto nextRead = [&] {
    const bool ticked = PumpUntil([&] { return form.Memo1->toPlainText() != read; });
    read = form.Memo1->toPlainText();
    received += read;
    return ticked;
  };
  const auto allShown = [&] {
    const TWindowState now = Snapshot(form);
    return now.Label11 != initial.Label11 && now.Label9 != initial.Label9 && !now.Edit1.isEmpty() &&
           !now.Edit2.isEmpty() && now.Label7 != initial.Label7 && now.Label5 != initial.Label5;
  };

  on.PressReceive();

  // The first tick whose reads hold a whole GGA and RMC shows every reading,
  // and each tick after it the latest of them, also of those cut between two
  // reads.
  for (int ticks = 0; !allShown(); ++ticks) {
    ASSERT_LT(ticks, 30) << "readings never all came; shown: "
                         << testing::PrintToString(Snapshot(form));
    ASSERT_TRUE(nextRead()) << "no tick showed a read";
  }
  for (int tick = 0;; ++tick) {
    const std::optional<TWindowState> expected = ReadingsOf(received);
    ASSERT_TRUE(expected) << "no whole GGA and RMC in what the window read:\n"
                          << received.toStdString();
    TWindowState shown = Snapshot(form);
    shown.Memo1 = shown.Label3 = QString();
    EXPECT_EQ(shown, *expected) << "at the first reading's tick and " << tick << " after";
    if (tick == 3) break;
    ASSERT_TRUE(nextRead()) << "no tick showed a read";
  }
  EXPECT_EQ(form.windowTitle(), AnyReceiverTitle(c.Baud));
  // Found once, without a detour through another speed.
  EXPECT_EQ(titles, c.Given != 0 ? QStringList() : QStringList{AnyReceiverTitle(c.Baud)});
  EXPECT_TRUE(on.boxes.Seen.empty()) << on.boxes.Seen.front().Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Simulator, AnyReceiver,
                         ::testing::Values(TLiveCase{"Found9600", 9600, 0},
                                           TLiveCase{"Found38400", 38400, 0},
                                           TLiveCase{"Given4800", 4800, 4800}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
