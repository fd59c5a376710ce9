// The error display's box as Qt shows it: the title from the running
// program, the icon, the one button and the window that owns it; a handler's
// failure reaching it from a signal; reports that do not pile up while ticks
// go on behind an open box; and that no box takes what it shows for markup.
// Its words are the rules suite's (tests/rules/ErrorTextTest.cpp).

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "ErrorDisplay.h"
#include "EventPump.h"
#include "FormFixture.h"
#include "StartUp.h"

namespace {

TEST(ErrorDisplay, TitleComesFromTheRunningProgram) {
  EXPECT_EQ(ApplicationTitle(), "window_tests");
}

TEST_F(FormFixture, BoxIsModalWithStopIconAndOneOkButton) {
  bool openWhileShown = false;
  boxes.onNewBox = [&](QMessageBox&) { openWhileShown = IsErrorDisplayOpen(); };

  form->Dispatch([] { throw std::runtime_error("Port 4 is not open"); });

  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_EQ(boxes.Seen[0].Text, "Port 4 is not open.");
  EXPECT_EQ(boxes.Seen[0].Title, ApplicationTitle());
  EXPECT_EQ(boxes.Seen[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(boxes.Seen[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(boxes.Seen[0].Modality, Qt::ApplicationModal);
  EXPECT_TRUE(openWhileShown);
  EXPECT_FALSE(IsErrorDisplayOpen());
}

// Which window is active when a failure comes: the form, another of the
// program's windows, or none, as while another program is in front.
struct TActiveRow {
  const char* Name;
  // Makes that window active, given the form and another window; returns
  // it, or null for none.
  std::function<QWidget*(QWidget& form, QWidget& other)> Activate;

  friend void PrintTo(const TActiveRow& row, std::ostream* os) { *os << row.Name; }
};

class BoxOwner : public FormFixture, public ::testing::WithParamInterface<TActiveRow> {};

// The box belongs to the form's window, so it comes up centred on it and
// above it whatever window is active.
TEST_P(BoxOwner, IsTheFormsWindowWhateverWindowIsActive) {
  ShowMainWindow(*form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QWidget other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  QWidget* const active = GetParam().Activate(*form, other);
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == active; }))
      << "active: " << (QApplication::activeWindow() != nullptr ? "another window" : "none");
  QPointer<QWidget> owner;
  boxes.onNewBox = [&](QMessageBox& box) { owner = box.parentWidget(); };

  form->Dispatch([] { throw std::runtime_error("Port 4 is not open"); });

  ASSERT_EQ(boxes.Seen.size(), 1u);
  EXPECT_EQ(owner.data(), form.get());
}

INSTANTIATE_TEST_SUITE_P(ActiveWindows, BoxOwner,
                         ::testing::Values(TActiveRow{"TheForm",
                                                      [](QWidget& form, QWidget&) {
                                                        form.activateWindow();
                                                        return &form;
                                                      }},
                                           TActiveRow{"AnotherWindow",
                                                      [](QWidget&, QWidget& other) {
                                                        other.activateWindow();
                                                        return &other;
                                                      }},
                                           TActiveRow{"None",
                                                      [](QWidget&, QWidget&) -> QWidget* {
                                                        QApplication::setActiveWindow(nullptr);
                                                        return nullptr;
                                                      }}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A handler's failure reaches the display from the signal that calls it: a
// tick of Timer1 on a port that did not open says so. Once the window is
// gone, a call queued for it never comes.
TEST(ErrorDisplay, FailureOfAHandlerCalledFromASignalReachesTheDisplay) {
  QTemporaryDir dir;
  TScopedVariable port4("SATWATCHER_COM4", dir.filePath(QStringLiteral("none")).toStdString());
  TBoxWatcher boxes;
  auto form = std::make_unique<TForm2Window>();
  ASSERT_EQ(boxes.Seen.size(), 1u) << "the set-up's report";

  QMetaObject::invokeMethod(form->Timer1, "timeout");
  ASSERT_TRUE(PumpUntil([&] { return boxes.Seen.size() == 2; }));
  EXPECT_EQ(boxes.Seen[1].Text, "Port 4 is not open: ReceivedData needs an open port.");

  QMetaObject::invokeMethod(form->Timer1, "timeout");
  form.reset();
  QApplication::processEvents();
  EXPECT_EQ(boxes.Seen.size(), 2u);
}

// Ticks every few milliseconds, each one failing on a date that does not
// exist, while the first report stays open.
TEST_F(FormFixture, ReportsDoNotPileUpWhileTicksFailBehindAnOpenBox) {
  int batch = 0;
  auto sendBadBatch = [&] {
    char gga[96];
    std::snprintf(gga, sizeof gga, "$GPGGA,%06d,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n",
                  ++batch);
    EXPECT_TRUE(pty.Write(std::string(gga) +
                          "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n"));
  };
  QTimer feed;
  feed.setInterval(5);
  QObject::connect(&feed, &QTimer::timeout, sendBadBatch);
  sendBadBatch();
  feed.start();

  // Keep the first box open until the memo has shown several newer batches,
  // which only ticks running behind the box can bring.
  int memoChangesBehindBox = 0;
  QString lastMemo;
  boxes.onNewBox = [&](QMessageBox&) {
    if (boxes.Seen.size() == 1) lastMemo = form->Memo1->toPlainText();
  };
  boxes.dismissWhen = [&] {
    if (boxes.Seen.size() != 1) return true;
    if (form->Memo1->toPlainText() != lastMemo) {
      lastMemo = form->Memo1->toPlainText();
      ++memoChangesBehindBox;
    }
    return memoChangesBehindBox >= 5;
  };

  form->Timer1->setInterval(10);
  form->Button1Click();
  ASSERT_TRUE(PumpUntil([&] { return boxes.Seen.size() >= 2; }))
      << "after the first box is dismissed the next failure is shown again";
  EXPECT_GE(memoChangesBehindBox, 5);

  // Failures dropped behind the box are not shown later either: once the
  // ticks stop and every event they left (and what those left in turn) has
  // been handled, at most the tick already on its way has been reported.
  feed.stop();
  form->Button2Click();
  const std::size_t shownBeforeStop = boxes.Seen.size();
  for (int round = 0; round < 2; ++round) {
    bool reached = false;
    QMetaObject::invokeMethod(
        form.get(), [&reached] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(PumpUntil([&] { return reached; }));
  }
  EXPECT_LE(boxes.Seen.size(), shownBeforeStop + 1);

  EXPECT_EQ(boxes.Seen.front().Text, "'2023/02/29 03:30:00' is not a valid date and time.");
  for (const TBoxSeen& box : boxes.Seen) {
    EXPECT_EQ(box.OpenBoxes, 1) << "a box opened on top of another";
  }
  EXPECT_FALSE(IsErrorDisplayOpen());
}

// Received bytes and device names are never markup: a box shows them as
// they are, whatever they look like.
struct TMarkupRow {
  const char* Name;
  // Makes the failure; returns the boxes it brought.
  std::function<std::vector<TBoxSeen>()> Fail;
  QString Shown;  // in the box's text, as it is

  friend void PrintTo(const TMarkupRow& row, std::ostream* os) { *os << row.Name; }
};

class MarkupInABox : public ::testing::TestWithParam<TMarkupRow> {};

TEST_P(MarkupInABox, IsShownAsPlainText) {
  const std::vector<TBoxSeen> seen = GetParam().Fail();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].TextFormat, Qt::PlainText);
  EXPECT_TRUE(seen[0].Text.contains(GetParam().Shown)) << seen[0].Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MarkupInABox,
    ::testing::Values(
        // An RMC sentence whose time and date fields make a tag of the
        // date-time text.
        TMarkupRow{"DateAndTimeFromTheLine",
                   [] {
                     TFormOnLine line;
                     EXPECT_TRUE(line.Receive(
                         std::string(kFixedGga) +
                         "$GPRMC,>33000,A,2503.1,N,12134.5,E,0.0,0.0,<b0524,,,A*5B\r\n"));
                     line.Tick();
                     return line.boxes.Seen;
                   },
                   QStringLiteral("'2024/05/<b >3:30:00' is not a valid date and time.")},
        TMarkupRow{"DevicePath",
                   [] {
                     QTemporaryDir dir;
                     TScopedVariable port4(
                         "SATWATCHER_COM4",
                         dir.filePath(QStringLiteral("<b>gps<br>")).toStdString());
                     TBoxWatcher boxes;
                     TForm2Window form;
                     return boxes.Seen;
                   },
                   QStringLiteral("/<b>gps<br>, named by SATWATCHER_COM4, does not exist")},
        TMarkupRow{"LastResort",
                   [] {
                     TBoxWatcher boxes;
                     RunApplication(*qApp, []() -> std::unique_ptr<QWidget> {
                       throw EOleException("<b>Class</b> not registered");
                     });
                     return boxes.Seen;
                   },
                   QStringLiteral("\n<b>Class</b> not registered.\n")}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
