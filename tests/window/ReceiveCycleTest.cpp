// The receive cycle as Qt shows it: each reading in its widget, the fix
// state's colour as painted, the box of a tick, Timer1 under the buttons, the
// memo from tick to tick, and a slow device. What the handlers write, and
// when, is the rules suite's (tests/rules/Form2Test.cpp).

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ErrorDisplay.h"
#include "EventPump.h"
#include "FakeSerialDevice.h"
#include "FormFixture.h"
#include "Ink.h"
#include "Paints.h"
#include "ReceivedText.h"
#include "StartUp.h"

namespace {

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text += line;
  return text;
}

// What a tick of kFixedGga and kValidRmc shows in the readings' widgets.
void FullReadings(TWindowState& s) {
  s.Label11 = "已定位";
  s.Label11Colour = kGreen;
  s.Label9 = "08";
  s.Edit2 = "2503.1";
  s.Label7 = "北半球 東半球";
  s.Edit1 = "12134.5";
  s.Label5 = "2024/05/12 11:30:00";
}

// The handlers' choice of what a tick writes where is the rules suite's
// (Form2Test.cpp); here, that each reading reaches its own widget.
TEST_F(FormFixture, EachReadingOfAFullBatchLandsInItsWidget) {
  const std::string batch = Lines({kFixedGga, kValidRmc});
  Receive(batch);
  TWindowState expected = initial;
  expected.Memo1 = QString::fromLatin1(batch).replace("\r\n", "\n");
  FullReadings(expected);
  expected.Label3 = "120524,,,A*5B\n";

  Tick();

  EXPECT_TRUE(boxes.Seen.empty());
  EXPECT_EQ(Snapshot(*form), expected);
  // Label3 fits its text and keeps its place.
  EXPECT_EQ(form->Label3->pos(), QPoint(24, 280));
  EXPECT_EQ(form->Label3->size(), form->Label3->sizeHint());
}

// The colour the fix state's label paints its text in, from the cores of its
// strokes.
QColor PaintedColour(QLabel& label) {
  const QImage drawn = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return ScoreInk(drawn, drawn.rect(), label.palette().color(QPalette::WindowText)).Cores;
}

// The fix state is painted in the colour that goes with its text, tick after
// tick.
TEST_F(FormFixture, FixStateIsPaintedInItsColour) {
  const struct {
    std::string_view Gga;
    const char* Text;
    bool Green;
  } ticks[] = {
      {kFixedGga, "已定位", true},
      {"$GPGGA,033001.00,2503.1,N,12134.5,E,0,00,,,M,,M,,*40\r\n", "尚未定位", false},
      {kFixedGga, "已定位", true},
  };
  for (const auto& tick : ticks) {
    Receive(tick.Gga);
    Tick();
    EXPECT_EQ(form->Label11->text(), tick.Text);
    const QColor painted = PaintedColour(*form->Label11);
    const int greenOverRed = painted.green() - painted.red();
    EXPECT_GT(tick.Green ? greenOverRed : -greenOverRed, 64)
        << tick.Text << " painted in " << painted.name().toStdString();
  }
}

TEST_F(FormFixture, DateErrorIsShownAfterTheFieldsAreWritten) {
  const std::string badDate =
      Lines({kFixedGga, "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n"});
  Receive(badDate);
  TWindowState atBox;
  boxes.onNewBox = [&](QMessageBox&) { atBox = Snapshot(*form); };

  Tick();

  TWindowState expected = initial;
  expected.Memo1 = QString::fromLatin1(badDate).replace("\r\n", "\n");
  FullReadings(expected);
  expected.Label5 = initial.Label5;  // no local time was produced
  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_EQ(boxes.Seen[0].Text, "'2023/02/29 03:30:00' is not a valid date and time.");
  EXPECT_EQ(boxes.Seen[0].Title, ApplicationTitle());
  EXPECT_EQ(atBox, expected) << "the fields are written before the error is shown";
  EXPECT_EQ(Snapshot(*form), expected);
}

TEST_F(FormFixture, Button1WhilePollingDoesNotRestartTheInterval) {
  form->Button1Click();
  const int timerId = form->Timer1->timerId();

  form->Button1Click();

  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->timerId(), timerId) << "a restart would make a new timer";
}

TEST_F(FormFixture, ClickedStopButtonStopsTheTimer) {
  ShowMainWindow(*form, TStartState::Normal);
  form->Button1Click();
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] { return !form->Timer1->isActive(); }));
}

TEST_F(FormFixture, ClickedReceiveButtonPollsOnTheTimer) {
  ShowMainWindow(*form, TStartState::Normal);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form->Timer1->isActive(); }));
  EXPECT_EQ(form->Edit1->text(), "");

  Receive(Lines({kFixedGga, kValidRmc}));
  // The next tick of Timer1 itself brings the readings.
  EXPECT_TRUE(PumpUntil([&] { return form->Label11->text() == "已定位"; }));
  EXPECT_EQ(form->Edit1->text(), "12134.5");
  EXPECT_EQ(form->Label5->text(), "2024/05/12 11:30:00");
  EXPECT_TRUE(boxes.Seen.empty());
}

// A label is drawn under every control that has a window: the remainder
// grows down over the memo's place, and the memo reads and draws the same as
// with no label there at all.
TEST_F(FormFixture, ALongRemainderStaysUnderTheMemo) {
  std::string lines = std::string(kFixedGga) + std::string(kValidRmc);
  for (int i = 0; i < 14; ++i) {
    lines += "$GPGSV,3," + std::to_string(i) + ",11,03,03,111,00,04,15,270,00,06,01,010,00*74\r\n";
  }
  Receive(lines);
  Tick();
  ShowMainWindow(*form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QRect memo = form->Memo1->geometry();
  ASSERT_GT(form->Label3->geometry().bottom(), memo.top() + 40)
      << "the remainder does not reach into the memo's place";
  const QImage under = form->grab(memo).toImage();
  form->Label3->hide();
  const QImage alone = form->grab(memo).toImage();
  EXPECT_EQ(under, alone) << "the memo is drawn otherwise with the label there";
  EXPECT_EQ(form->Memo1->toPlainText(), ReceivedText(lines));
}

// A read of as many lines as the last redraws the memo's text and not its
// scroll bars, which look the same. Drawing them hands gradients to Qt's
// drawing threads, which would wake them some fifty times a second.
TEST_F(FormFixture, ReadOfAsManyLinesLeavesTheMemosScrollBarsAlone) {
  ShowMainWindow(*form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TPaints text(*form->Memo1->viewport());
  TPaints vertical(*form->Memo1->verticalScrollBar());
  TPaints horizontal(*form->Memo1->horizontalScrollBar());
  Receive("$GPGSV,1\r\n$GPGSA,2\r\n");
  Tick();
  ASSERT_TRUE(PumpUntil([&] { return text.Count > 0; }));
  text.Count = vertical.Count = horizontal.Count = 0;

  Receive("$GPGSV,3\r\n$GPGSA,4\r\n");
  Tick();

  // The scroll bars are drawn in the same pass as the text, if at all.
  ASSERT_TRUE(PumpUntil([&] { return text.Count > 0; }));
  EXPECT_EQ(form->Memo1->toPlainText(), "$GPGSV,3\n$GPGSA,4\n");
  EXPECT_EQ(vertical.Count, 0);
  EXPECT_EQ(horizontal.Count, 0);
}

// Each read is shown from its start, whatever the user did in the memo: the
// view at the top, the caret at the start, nothing of the last one to undo.
TEST_F(FormFixture, MemoShowsEachReadFromItsStart) {
  ShowMainWindow(*form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "$GPGSV," + std::to_string(i) + "\r\n";
  QPlainTextEdit& memo = *form->Memo1;
  struct TUserDid {
    const char* What;
    std::function<void()> Do;
  };
  const TUserDid cases[] = {
      {"typed at the end",
       [&] {
         memo.moveCursor(QTextCursor::End);
         memo.insertPlainText(QStringLiteral("typed"));
       }},
      {"selected in the middle",
       [&] {
         QTextCursor selection(memo.document());
         selection.setPosition(30);
         selection.setPosition(60, QTextCursor::KeepAnchor);
         memo.setTextCursor(selection);
       }},
      {"scrolled down", [&] { memo.verticalScrollBar()->setValue(12); }},
  };
  for (const TUserDid& user : cases) {
    Receive(lines);
    Tick();
    user.Do();
    ASSERT_TRUE(memo.textCursor().position() != 0 || memo.verticalScrollBar()->value() > 0)
        << user.What;

    Receive(lines);
    Tick();

    EXPECT_EQ(memo.toPlainText(), QString::fromLatin1(lines).replace("\r\n", "\n")) << user.What;
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0) << user.What;
    EXPECT_EQ(memo.textCursor().position(), 0) << user.What;
    EXPECT_FALSE(memo.textCursor().hasSelection()) << user.What;
    EXPECT_FALSE(memo.document()->isUndoAvailable()) << user.What;
  }
}

// A receiver whose device is slow to open again, as a Bluetooth port whose
// far end is gone can be: the window answers all the while. Ticks end at once
// with a word of it, a click is handled, and the window repaints.
TEST(SlowDevice, KeepsTheWindowAnsweringWhileItIsOpenedAgain) {
  TScopedVariable port4("SATWATCHER_COM4", "gps");
  TBoxWatcher boxes;
  auto owned = std::make_unique<TFakeSerialDevice>();
  TFakeSerialDevice& device = *owned;
  TForm2Window form(std::move(owned));
  ShowMainWindow(form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form.Timer1->isActive(); }));

  device.HoldReopens();
  device.GoAway("the device hung up");
  form.Dispatch([&] { form.Timer1Timer(); });
  ASSERT_TRUE(PumpUntil([&] { return device.Reopens() == 1; }));
  form.Dispatch([&] { form.Timer1Timer(); });
  ASSERT_EQ(boxes.Seen.size(), 2u);
  EXPECT_TRUE(boxes.Seen[0].Text.startsWith("Lost the receiver on port 4"))
      << boxes.Seen[0].Text.toStdString();
  EXPECT_EQ(boxes.Seen[1].Text,
            "The receiver on port 4 is still away: <gps> is still being opened.");

  QTest::mouseClick(form.Button2, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] { return !form.Timer1->isActive(); })) << "the click waited";
  form.Label9->setText(QStringLiteral("painted"));
  const QImage drawn = form.grab().toImage();
  EXPECT_EQ(drawn.size(), form.size() * drawn.devicePixelRatio());
  EXPECT_TRUE(form.MSComm1.Reopening()) << "all of it while the device was still being opened";

  device.ReleaseReopens();
  device.Arriving = "$GPGSV,back\r\n";
  ASSERT_TRUE(PumpUntil([&] { return !form.MSComm1.Reopening(); }));
  form.Dispatch([&] { form.Timer1Timer(); });
  EXPECT_EQ(form.Memo1->toPlainText(), "$GPGSV,back\n");
  EXPECT_EQ(boxes.Seen.size(), 2u);
}

}  // namespace
