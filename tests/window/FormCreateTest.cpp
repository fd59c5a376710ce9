// FormCreate: the port set up and polling off, on a working port and on one
// that cannot be opened.

#include <QTemporaryDir>

#include "ErrorDisplay.h"
#include "EventPump.h"
#include "FormFixture.h"
#include "StartUp.h"

namespace {

// Builds the window against the port named by SATWATCHER_COM4 and checks what construction alone
// leaves behind. With a working port, the settings are read back from the open port, and text
// queued before construction must not reach the memo. With a missing device, the box watcher
// records the failure box raised during construction, and later steps check that showing the
// window adds no second box and that a tick adds exactly one.
TEST_F(FormFixture, WorkingPortIsSetUpAndPollingIsOff) {
  EXPECT_TRUE(boxes.Seen.empty());
  EXPECT_FALSE(form->Timer1->isActive());
  TMSComm& comm = form->MSComm1;
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_EQ(comm.CommPort(), 4);
  EXPECT_EQ(comm.Settings(), "600,n,8,1");
  EXPECT_EQ(comm.InBufferSize(), 1024);
  EXPECT_EQ(comm.RThreshold(), 512);
  EXPECT_EQ(comm.InputLen(), 0);
}

TEST(FormCreate, WhatArrivedBeforeTheWindowOpenedIsDiscarded) {
  TPty pty;
  TScopedVariable port4("SATWATCHER_COM4", pty.Path());
  ASSERT_TRUE(pty.Write("$GPGGA,stale\r\n"));
  // Without this wait the text could arrive after the window opens the port, and the test would no
  // longer cover stale input.
  ASSERT_TRUE(PumpUntil([&] { return pty.Queued() > 0; })) << "the text waits on the line";
  TBoxWatcher boxes;
  TForm2Window form;
  form.Button1Click();
  // Calling the tick directly avoids waiting out the timer's interval.
  form.Dispatch([&] { form.Timer1Timer(); });
  EXPECT_TRUE(boxes.Seen.empty());
  EXPECT_EQ(form.Memo1->toPlainText(), "");
}

// The port names a device that does not exist.
class FailingPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    device = dir.filePath(QStringLiteral("no-such-receiver"));
    port4.Set(device.toStdString());
  }

  QTemporaryDir dir;
  QString device;
  // Starts without a value because the device path is known once SetUp has the temporary
  // directory.
  TScopedVariable port4{"SATWATCHER_COM4", std::nullopt};
  TBoxWatcher boxes;
};

TEST_F(FailingPortTest, FailureIsShownOnceAfterPollingIsOffAndTheWindowStillOpens) {
  // Both flags start true, so the checks below fail if the hook never finds the window.
  bool timerActiveAtBox = true;
  bool windowVisibleAtBox = true;
  // Runs while the form is still being constructed, hence the search through the top-level
  // widgets.
  boxes.onNewBox = [&](QMessageBox&) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TForm2Window*>(top)) {
        timerActiveAtBox = f->Timer1->isActive();
        windowVisibleAtBox = f->isVisible();
      }
    }
  };

  TForm2Window form;

  ASSERT_EQ(boxes.Seen.size(), 1u);
  const TBoxSeen& box = boxes.Seen.front();
  EXPECT_FALSE(timerActiveAtBox);
  EXPECT_FALSE(windowVisibleAtBox);
  EXPECT_TRUE(box.Text.contains(device)) << box.Text.toStdString();
  EXPECT_TRUE(box.Text.endsWith(QLatin1Char('.'))) << box.Text.toStdString();
  // Together with the check above, this demands exactly one closing full stop.
  EXPECT_FALSE(box.Text.endsWith(QStringLiteral(".."))) << box.Text.toStdString();
  EXPECT_EQ(box.Title, ApplicationTitle());
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  EXPECT_EQ(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

  ShowMainWindow(form, TStartState::Normal);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(form.MSComm1.PortOpen(), VARIANT_FALSE);
  EXPECT_EQ(boxes.Seen.size(), 1u);
}

TEST_F(FailingPortTest, PollingAllTheSameReportsTheReadAndChangesNothing) {
  TForm2Window form;
  ASSERT_EQ(boxes.Seen.size(), 1u);
  // Taken before the click, so any change by the click or the tick beyond the two cleared edits
  // shows up as a difference.
  const TWindowState before = Snapshot(form);

  form.Button1Click();  // empties the edits; nothing else may change
  TWindowState expected = before;
  expected.Edit1.clear();
  expected.Edit2.clear();
  form.Dispatch([&] { form.Timer1Timer(); });

  ASSERT_EQ(boxes.Seen.size(), 2u);
  EXPECT_TRUE(boxes.Seen.back().Text.endsWith(QLatin1Char('.')));
  EXPECT_EQ(Snapshot(form), expected);
  EXPECT_TRUE(form.Timer1->isActive()) << "polling stays on after a failure";
}

}  // namespace
