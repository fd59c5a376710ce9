// The reading for receivers of any kind, end to end: the window on the
// terminal device, reading satwatcher-sim as a receiver of today ($GN
// sentences, RMC before GGA, GSA and GSV between them) at a line speed it
// finds itself. After "接收" the readings show what the program's own
// reading makes of the reads the window made, and the title names the
// line's speed.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DisplayUpdate.h"
#include "EventPump.h"
#include "FormFixture.h"
#include "SentenceReader.h"
#include "SimulatedReceiver.h"
#include "SkyPanel.h"

namespace {

QString TextOf(const std::optional<std::string>& field, const QString& before) {
  return field ? QString::fromStdString(*field) : before;
}

// What the window shows after the reads the program's own reading has been
// given, over what it showed before the first: each reading its latest
// value, and what the last read left unused.
TWindowState ShownAfter(const TDisplayUpdate& shown, const TWindowState& before) {
  TWindowState s = before;
  s.Memo1 = QString();
  s.Label11 = TextOf(shown.FixText, before.Label11);
  if (shown.FixColor) {
    s.Label11Colour = QColor(shown.FixColor->Red, shown.FixColor->Green, shown.FixColor->Blue);
  }
  s.Label9 = TextOf(shown.Satellites, before.Label9);
  s.Edit2 = TextOf(shown.Latitude, before.Edit2);
  s.Label7 = TextOf(shown.Hemisphere, before.Label7);
  s.Edit1 = TextOf(shown.Longitude, before.Edit1);
  s.Label5 = TextOf(shown.LocalTime, before.Label5);
  s.Label3 = TextOf(shown.Remainder, before.Label3);
  return s;
}

// The receiver's speed found from the line, on the real terminal device and
// the window's own 1000 ms timer. The same rules at other speeds, and at a
// speed given, are held on a clock the tests move (tests/rules/).
TEST(AnyReceiver, ReadingsShowTheSentencesAndTheTitleNamesTheSpeed) {
  constexpr int kBaud = 9600;
  TWindowOnSimulator on;
  ASSERT_TRUE(on.Start({QStringLiteral("--speed"), QString::number(kBaud)},
                       {.AnyReceiver = true, .Speed = 0, .Port = {}, .Source = {}, .Record = {}}));
  TForm2Window& form = *on.form;
  const TWindowState initial = Snapshot(form);
  EXPECT_EQ(form.windowTitle(), AnyReceiverTitle(0));
  QStringList titles;
  QObject::connect(&form, &QWidget::windowTitleChanged,
                   [&](const QString& title) { titles << title; });
  // Every read the window made, as the memo showed each, read again by the
  // program's own reading, read after read.
  TSentenceReader reader;
  TDisplayUpdate readings;
  // A read that ends between a sentence's CR and its LF shows in the memo
  // with a line break for the CR, where the window's reading still waits for
  // the LF; the next read, starting with the LF's line break, tells which it
  // was. Until then the reading of the read as cut there is kept beside.
  struct TCutAtCr {
    TSentenceReader Reader;
    TDisplayUpdate Readings;
  };
  std::optional<TCutAtCr> cutAtCr;
  QString received;
  QString read = form.Memo1->toPlainText();
  const auto nextRead = [&] {
    const bool ticked = PumpUntil([&] { return form.Memo1->toPlainText() != read; });
    read = form.Memo1->toPlainText();
    received += read;
    if (cutAtCr && read.startsWith(QLatin1Char('\n'))) {
      reader = std::move(cutAtCr->Reader);
      readings = std::move(cutAtCr->Readings);
    }
    cutAtCr.reset();
    if (read.endsWith(QLatin1Char('\n'))) {
      cutAtCr = TCutAtCr{reader, readings};
      ShowUpdate(cutAtCr->Readings, cutAtCr->Reader.Read(read.chopped(1).toStdString()));
    }
    ShowUpdate(readings, reader.Read(read.toStdString()));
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
    TWindowState shown = Snapshot(form);
    shown.Memo1 = QString();
    const auto expectedAfter = [&](const TDisplayUpdate& update) {
      TWindowState expected = ShownAfter(update, initial);
      // Label3 keeps to its area beside the sky panel.
      expected.Label3 = CutToArea(expected.Label3, form.Label3->font(), form.Label3->width(),
                                  form.Label3->height());
      return expected;
    };
    if (!cutAtCr || shown != expectedAfter(cutAtCr->Readings)) {
      EXPECT_EQ(shown, expectedAfter(readings))
          << "at the first reading's tick and " << tick << " after; read:\n"
          << received.toStdString();
    }
    if (tick == 3) break;
    ASSERT_TRUE(nextRead()) << "no tick showed a read";
  }
  // A receiver of today, with a fix: its sentences are read, not only taken.
  EXPECT_EQ(Snapshot(form).Label11, QStringLiteral("已定位"));
  EXPECT_EQ(form.windowTitle(), AnyReceiverTitle(kBaud));
  // Found once, without a detour through another speed.
  EXPECT_EQ(titles, QStringList{AnyReceiverTitle(kBaud)});
  EXPECT_TRUE(on.boxes.Seen.empty()) << on.boxes.Seen.front().Text.toStdString();
}

}  // namespace
