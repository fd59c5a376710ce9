// The window as the form describes it: every control's class, place, size,
// text, font and alignment; tab order; the memo's wrap and scroll bars; how
// the window is first shown.

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "EventPump.h"
#include "FormFixture.h"
#include "FormPlaces.h"
#include "StartUp.h"
#include "TMSComm.h"

namespace {

struct TControlRow {
  const char* Name;
  const char* Class;
  QRect Geometry;
  const char* Text;
  const char* Family;    // as the form names it
  const char* Resolved;  // the installed face it is shown in
  int Pixels;
  Qt::Alignment Alignment;  // labels only
  bool AutoSize;            // labels only

  friend void PrintTo(const TControlRow& row, std::ostream* os) { *os << row.Name; }
};

constexpr const char* kTitle = "新細明體";
constexpr const char* kWindow = "MS Sans Serif";
constexpr const char* kMing = "AR PL UMing TW";
constexpr const char* kSans = "DejaVu Sans";
constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;

const TControlRow kControls[] = {
    {"Label1", "QLabel", {64, 40, 49, 17}, "經度", kTitle, kMing, 16, kCentred, false},
    {"Label2", "QLabel", {64, 72, 49, 17}, "緯度", kTitle, kMing, 16, kCentred, false},
    {"Label3", "QLabel", {24, 280, 32, 13}, "Label3", kWindow, kSans, 11, kLeft, true},
    {"Label4", "QLabel", {48, 112, 73, 17}, "目前時間", kTitle, kMing, 16, kLeft, false},
    {"Label5", "QLabel", {144, 112, 177, 13}, "Label5", kWindow, kSans, 11, kLeft, false},
    {"Label6", "QLabel", {48, 144, 65, 17}, "所在半球", kTitle, kMing, 16, kLeft, false},
    {"Label7", "QLabel", {144, 144, 121, 17}, "Label7", kWindow, kSans, 11, kLeft, false},
    {"Label8", "QLabel", {32, 176, 97, 17}, "使用衛星顆數", kTitle, kMing, 16, kLeft, false},
    {"Label9", "QLabel", {144, 176, 105, 25}, "Label9", kWindow, kSans, 11, kLeft, false},
    {"Label10", "QLabel", {48, 208, 65, 17}, "定位狀態", kTitle, kMing, 16, kLeft, false},
    {"Label11", "QLabel", {144, 208, 113, 25}, "Label11", kWindow, kSans, 11, kLeft, false},
    {"Edit1", "QLineEdit", {128, 40, 121, 21}, "Edit1", kWindow, kSans, 11, {}, false},
    {"Edit2", "QLineEdit", {128, 72, 121, 21}, "Edit2", kWindow, kSans, 11, {}, false},
    {"Button1", "QPushButton", {90, 248, 41, 25}, "接收", kWindow, kSans, 11, {}, false},
    {"Button2", "QPushButton", {144, 248, 71, 25}, "停止接收", kWindow, kSans, 11, {}, false},
    {"Button3", "QPushButton", {226, 248, 41, 25}, "離開", kWindow, kSans, 11, {}, false},
    {"Memo1", "QPlainTextEdit", {16, 352, 321, 169}, "Memo1", kWindow, kSans, 11, {}, false},
};

QString TextOf(QWidget& control) {
  if (auto* label = qobject_cast<QLabel*>(&control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit->text();
  if (auto* button = qobject_cast<QPushButton*>(&control)) return button->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&control)) return memo->toPlainText();
  return {};
}

class ControlTest : public FormFixture, public ::testing::WithParamInterface<TControlRow> {};

TEST_P(ControlTest, IsPlacedAndDressedAsStored) {
  const TControlRow& row = GetParam();
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(row.Name));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->parentWidget(), form.get());
  EXPECT_STREQ(control->metaObject()->className(), row.Class);
  EXPECT_EQ(TextOf(*control), QString::fromUtf8(row.Text));
  EXPECT_EQ(control->font().family(), QString::fromUtf8(row.Family));
  EXPECT_EQ(control->font().pixelSize(), row.Pixels);
  EXPECT_EQ(QFontInfo(control->font()).family(), QString::fromUtf8(row.Resolved));

  if (auto* label = qobject_cast<QLabel*>(control)) {
    EXPECT_EQ(label->alignment(), row.Alignment);
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << "received text must never be read as markup";
    EXPECT_EQ(label->property("autoSize").toBool(), row.AutoSize);
    EXPECT_FALSE(label->wordWrap());
  }
  // Where the tests and the benchmarks look for it and click it.
  EXPECT_EQ(FormPlace(QString::fromLatin1(row.Name)), row.Geometry);
  if (row.AutoSize) {
    // Grows to fit its text from its stored top left corner.
    EXPECT_EQ(control->pos(), row.Geometry.topLeft());
    EXPECT_EQ(control->size(), control->sizeHint());
  } else {
    EXPECT_EQ(control->geometry(), row.Geometry);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.Name); });

// With the installed faces standing in for the form's, every caption still
// fits its control: nothing is cut off.
TEST_P(ControlTest, CaptionFitsItsControl) {
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(GetParam().Name));
  ASSERT_NE(control, nullptr);
  if (qobject_cast<QPlainTextEdit*>(control) != nullptr) return;  // it scrolls
  const QFontMetrics metrics(control->font());
  const QString text = TextOf(*control);
  EXPECT_LE(metrics.horizontalAdvance(text), control->contentsRect().width()) << text.toStdString();
  if (qobject_cast<QLabel*>(control) != nullptr) {
    EXPECT_LE(metrics.ascent() + metrics.descent(), control->height()) << text.toStdString();
  }
}

TEST_F(FormFixture, WindowIsAsStored) {
  EXPECT_EQ(form->objectName(), "Form2");
  EXPECT_EQ(form->windowTitle(), "Satwatcher");
  EXPECT_EQ(form->pos(), QPoint(276, 107));
  EXPECT_EQ(form->size(), QSize(532, 605));
  EXPECT_EQ(form->font().family(), "MS Sans Serif");
  EXPECT_EQ(form->font().pixelSize(), 11);
  // Every control of the table and nothing else is a child widget.
  EXPECT_EQ(form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
            static_cast<qsizetype>(std::size(kControls)));
}

TEST_F(FormFixture, OwnsItsSerialControlAndTimer) {
  ASSERT_NE(form->MSComm1, nullptr);
  ASSERT_NE(form->Timer1, nullptr);
  EXPECT_EQ(form->MSComm1->parent(), form.get());
  EXPECT_EQ(form->MSComm1->objectName(), "MSComm1");
  EXPECT_EQ(form->Timer1->parent(), form.get());
  EXPECT_EQ(form->Timer1->objectName(), "Timer1");
  EXPECT_EQ(form->Timer1->interval(), 1000);
  EXPECT_FALSE(form->Timer1->isSingleShot());
}

TEST_F(FormFixture, TabOrderRunsFromEdit1ToMemo1) {
  std::vector<QString> order;
  QWidget* w = form->Edit1;
  do {
    if (w->parentWidget() == form.get() && (w->focusPolicy() & Qt::TabFocus)) {
      order.push_back(w->objectName());
    }
    w = w->nextInFocusChain();
  } while (w != form->Edit1 && order.size() < 50);
  EXPECT_EQ(order,
            (std::vector<QString>{"Edit1", "Edit2", "Button1", "Button2", "Button3", "Memo1"}));
}

TEST_F(FormFixture, MemoWrapsWordsAndHasBothScrollBars) {
  EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo1->document()->blockCount(), 1);
}

// The scripts that press buttons with xdotool (./run, tools/bench --memcheck)
// take their places from the file the build writes from Unit2.ui.
TEST(FormPlacesForScripts, AreTheCentresOfTheFormsButtons) {
  QFile file(QStringLiteral(SATWATCHER_FORM_PLACES));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << SATWATCHER_FORM_PLACES;
  const QString places = QString::fromUtf8(file.readAll());
  for (const char* button : {"Button1", "Button2", "Button3"}) {
    const QPoint centre = ButtonCentre(QString::fromLatin1(button));
    EXPECT_TRUE(places.contains(
        QStringLiteral("\n%1_CENTRE=\"%2 %3\"\n").arg(button).arg(centre.x()).arg(centre.y())))
        << button << " at " << centre.x() << "," << centre.y() << " in:\n"
        << places.toStdString();
  }
}

struct TStartRow {
  const char* Name;
  QStringList Arguments;
  TStartState State;

  friend void PrintTo(const TStartRow& row, std::ostream* os) { *os << row.Name; }
};

class StartStateTest : public ::testing::TestWithParam<TStartRow> {};

TEST_P(StartStateTest, FollowsTheLaunchersRequest) {
  EXPECT_EQ(StartStateFromArguments(GetParam().Arguments), GetParam().State);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartStateTest,
    ::testing::Values(
        TStartRow{"None", {"satwatcher"}, TStartState::Normal},
        TStartRow{"Maximized", {"satwatcher", "-maximized"}, TStartState::Maximized},
        TStartRow{"Iconic", {"satwatcher", "-iconic"}, TStartState::Minimized},
        TStartRow{"LastWins", {"satwatcher", "-iconic", "-maximized"}, TStartState::Maximized},
        TStartRow{"ProgramNameIsNoRequest", {"-maximized"}, TStartState::Normal},
        TStartRow{"OtherWordsIgnored", {"satwatcher", "maximized", "-x"}, TStartState::Normal}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TShowRow {
  const char* Name;
  TStartState State;
  Qt::WindowStates Expected;

  friend void PrintTo(const TShowRow& row, std::ostream* os) { *os << row.Name; }
};

class ShowMainWindowTest : public FormFixture, public ::testing::WithParamInterface<TShowRow> {};

TEST_P(ShowMainWindowTest, ShowsInTheStateAskedFor) {
  ShowMainWindow(*form, GetParam().State);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowState(), GetParam().Expected);
  EXPECT_FALSE(form->Timer1->isActive());
  if (GetParam().State == TStartState::Normal) {
    // The outer size includes the frame this platform draws.
    EXPECT_TRUE(PumpUntil([&] { return form->frameGeometry().size() == QSize(532, 605); }))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(276, 107));
    EXPECT_LT(form->size().width(), 532);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, ShowMainWindowTest,
    ::testing::Values(TShowRow{"Normal", TStartState::Normal, Qt::WindowNoState},
                      TShowRow{"Maximized", TStartState::Maximized, Qt::WindowMaximized},
                      TShowRow{"Minimized", TStartState::Minimized, Qt::WindowMinimized}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
