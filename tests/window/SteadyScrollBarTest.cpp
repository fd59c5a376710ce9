// The controls drawn from the drawings they keep: the memo's scroll bars and
// the edit boxes' frames, with the pixels the style draws; the scroll bars
// not redrawn for a read that changes nothing they show.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "BandedStyle.h"
#include "EventPump.h"
#include "FormFixture.h"
#include "KeptPanelStyle.h"
#include "Paints.h"
#include "StartUp.h"
#include "SteadyScrollBar.h"

namespace {

struct TBarState {
  const char* Name;
  int Minimum;
  int Maximum;
  int PageStep;
  int Value;
  bool Enabled;
};

// Nothing to scroll at several page steps, as a memo whose text fits has;
// a range with the slider at each end and between; a disabled bar.
const std::vector<TBarState> kStates{
    {"fits, one line", 0, 0, 1, 0, true}, {"fits, three lines", 0, 0, 3, 0, true},
    {"top of 20", 0, 20, 9, 0, true},     {"middle of 20", 0, 20, 9, 11, true},
    {"bottom of 20", 0, 20, 9, 20, true}, {"top of 21", 0, 21, 9, 0, true},
    {"disabled", 0, 20, 9, 0, false},
};

void Give(QScrollBar& bar, const TBarState& state) {
  bar.setRange(state.Minimum, state.Maximum);
  bar.setPageStep(state.PageStep);
  bar.setValue(state.Value);
  bar.setEnabled(state.Enabled);
}

// Each state as a plain scroll bar in the same style draws it, and again
// after the others, when it comes from the bar's kept drawings: more states
// than it keeps, so the drawings are also replaced.
TEST(SteadyScrollBar, DrawsEachStateAsThePlainBarDoes) {
  QWidget window;
  window.resize(80, 200);
  TSteadyScrollBar steady(Qt::Vertical, &window);
  QScrollBar plain(Qt::Vertical, &window);
  for (QScrollBar* bar : {static_cast<QScrollBar*>(&steady), &plain}) {
    // Away from the pointer, which lights what it is over.
    bar->setGeometry(bar == &steady ? 20 : 40, 30, 17, 152);
    DrawInBands(*bar);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<TBarState> states = kStates;
  for (int lines = 30; lines < 38; ++lines) states.push_back({"longer", 0, lines, 9, 3, true});
  ASSERT_GT(states.size(), TSteadyScrollBar::kKept);
  for (int round = 0; round < 3; ++round) {
    for (const TBarState& state : states) {
      Give(steady, state);
      Give(plain, state);
      EXPECT_EQ(window.grab(steady.geometry()).toImage(), window.grab(plain.geometry()).toImage())
          << state.Name << " to " << state.Maximum << ", round " << round;
    }
  }
}

// A read of fewer lines than the memo shows, after another of more or less,
// leaves the full slider as it was: not redrawn, as it would be if its
// page step, which a slider with nothing to scroll does not show, counted.
TEST_F(FormFixture, ReadsThatFitTheMemoLeaveItsScrollBarAlone) {
  ShowMainWindow(*form, TStartState::Normal);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QScrollBar& bar = *form->Memo1->verticalScrollBar();
  ASSERT_EQ(bar.minimum(), bar.maximum());
  TPaints text(*form->Memo1->viewport());
  Receive("$GPGSV,1\r\n");
  Tick();
  ASSERT_TRUE(PumpUntil([&] { return text.Count > 0; }));
  const TPaints paints(bar);
  for (const char* read :
       {"$GPGSV,1\r\n$GPGSA,2\r\n$GPTXT,3\r\n", "$GPGSV,4\r\n", "$GPGSV,5\r\n$GPGSA,6\r\n"}) {
    text.Count = 0;
    Receive(read);
    Tick();
    ASSERT_TRUE(PumpUntil([&] { return text.Count > 0; })) << read;
  }
  EXPECT_EQ(bar.minimum(), bar.maximum());
  EXPECT_EQ(paints.Count, 0);
}

// An edit box's frame drawn from the kept drawings looks as the style draws
// it, with each new text, disabled, and with the focus on it.
TEST(KeptPanelStyle, EditBoxesLookAsThePlainOnesDo) {
  QWidget window;
  window.resize(200, 120);
  QLineEdit kept(&window);
  QLineEdit plain(&window);
  KeepPanelDrawings(kept);
  kept.setGeometry(20, 30, 121, 21);
  plain.setGeometry(20, 70, 121, 21);
  // The focus away from both, until the case that gives it.
  QWidget away(&window);
  away.setFocusPolicy(Qt::StrongFocus);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  away.setFocus();
  const auto same = [&](const char* what) {
    EXPECT_EQ(window.grab(kept.geometry()).toImage(), window.grab(plain.geometry()).toImage())
        << what;
  };
  for (const char* text : {"12134.7999", "2503.5089", "", "12134.7999"}) {
    kept.setText(QString::fromLatin1(text));
    plain.setText(QString::fromLatin1(text));
    same(text);
  }
  kept.setEnabled(false);
  plain.setEnabled(false);
  same("disabled");
  kept.setEnabled(true);
  plain.setEnabled(true);
  window.activateWindow();
  if (QTest::qWaitForWindowActive(&window)) {
    // The caret, which blinks, off in both.
    kept.setCursorPosition(0);
    plain.setCursorPosition(0);
    kept.setFocus();
    kept.setReadOnly(true);
    const QImage focused = window.grab(kept.geometry()).toImage();
    plain.setFocus();
    plain.setReadOnly(true);
    EXPECT_EQ(focused, window.grab(plain.geometry()).toImage()) << "with the focus";
  }
}

}  // namespace
