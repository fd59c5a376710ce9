// The window as the form describes it: every control's class, place, size,
// text, font and alignment; tab order; the memo's wrap and scroll bars; how
// the window is first shown.

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <string_view>

#include "EventPump.h"
#include "FormFixture.h"
#include "FormPlaces.h"
#include "Ink.h"
#include "StartUp.h"

namespace {

// A font of the form: its family as the form names it, the installed faces
// it is shown in (its Latin text, its Chinese characters) and its height.
struct TFace {
  const char* Family;
  const char* Resolved;
  const char* Chinese;
  int Pixels;
};

// The title font: "新細明體", shown in a hinted Ming face.
constexpr TFace kTitle{"新細明體", "Noto Serif CJK TC", "Noto Serif CJK TC", 16};
// The window's font: Latin in DejaVu Sans, Chinese in a hinted sans face.
constexpr TFace kWindow{"MS Sans Serif", "DejaVu Sans", "Noto Sans CJK TC", 11};

struct TControlRow {
  const char* Name;
  const char* Class;
  QRect Geometry;
  const char* Text;
  TFace Face;
  Qt::Alignment Alignment;  // labels only
  bool AutoSize;            // labels only

  friend void PrintTo(const TControlRow& row, std::ostream* os) { *os << row.Name; }
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
// The form puts titles at the top of their labels, which it sizes to a Ming
// face's character cell; the stand-in face's line is taller, and centring
// it keeps the characters inside.
constexpr Qt::Alignment kTitleCentred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kTitleLeft = Qt::AlignLeft | Qt::AlignVCenter;

const TControlRow kControls[] = {
    {"Label1", "QLabel", {64, 40, 49, 17}, "經度", kTitle, kTitleCentred, false},
    {"Label2", "QLabel", {64, 72, 49, 17}, "緯度", kTitle, kTitleCentred, false},
    {"Label3", "QLabel", {24, 280, 32, 13}, "Label3", kWindow, kLeft, true},
    {"Label4", "QLabel", {48, 112, 73, 17}, "目前時間", kTitle, kTitleLeft, false},
    {"Label5", "QLabel", {144, 112, 177, 13}, "Label5", kWindow, kLeft, false},
    {"Label6", "QLabel", {48, 144, 65, 17}, "所在半球", kTitle, kTitleLeft, false},
    {"Label7", "QLabel", {144, 144, 121, 17}, "Label7", kWindow, kLeft, false},
    {"Label8", "QLabel", {32, 176, 97, 17}, "使用衛星顆數", kTitle, kTitleLeft, false},
    {"Label9", "QLabel", {144, 176, 105, 25}, "Label9", kWindow, kLeft, false},
    {"Label10", "QLabel", {48, 208, 65, 17}, "定位狀態", kTitle, kTitleLeft, false},
    {"Label11", "QLabel", {144, 208, 113, 25}, "Label11", kWindow, kLeft, false},
    {"Edit1", "QLineEdit", {128, 40, 121, 21}, "Edit1", kWindow, {}, false},
    {"Edit2", "QLineEdit", {128, 72, 121, 21}, "Edit2", kWindow, {}, false},
    {"Button1", "QPushButton", {90, 248, 41, 25}, "接收", kWindow, {}, false},
    {"Button2", "QPushButton", {144, 248, 71, 25}, "停止接收", kWindow, {}, false},
    {"Button3", "QPushButton", {226, 248, 41, 25}, "離開", kWindow, {}, false},
    {"Memo1", "QPlainTextEdit", {16, 352, 321, 169}, "Memo1", kWindow, {}, false},
};

QString TextOf(QWidget& control) {
  if (auto* label = qobject_cast<QLabel*>(&control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) return edit->text();
  if (auto* button = qobject_cast<QPushButton*>(&control)) return button->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&control)) return memo->toPlainText();
  return {};
}

// The face a font draws Chinese characters in, fallbacks included, in lower
// case (a face's own name and fontconfig's may differ in case).
QString ChineseFace(const QFont& font) {
  QTextLayout layout(QStringLiteral("經度"), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  return runs.size() == 1 ? runs.front().rawFont().familyName().toLower() : QString();
}

class ControlTest : public FormFixture, public ::testing::WithParamInterface<TControlRow> {};

TEST_P(ControlTest, IsPlacedAndDressedAsStored) {
  const TControlRow& row = GetParam();
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(row.Name));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->parentWidget(), form.get());
  EXPECT_STREQ(control->metaObject()->className(), row.Class);
  EXPECT_EQ(TextOf(*control), QString::fromUtf8(row.Text));
  EXPECT_EQ(control->font().family(), QString::fromUtf8(row.Face.Family));
  EXPECT_EQ(control->font().pixelSize(), row.Face.Pixels);
  EXPECT_EQ(QFontInfo(control->font()).family(), QString::fromUtf8(row.Face.Resolved));
  EXPECT_EQ(ChineseFace(control->font()), QString::fromUtf8(row.Face.Chinese).toLower());
  // The captions in the title face, and only they, are drawn without shaping.
  const bool title = std::string_view(row.Face.Family) == kTitle.Family;
  EXPECT_EQ((control->font().styleStrategy() & QFont::PreferNoShaping) != 0, title);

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

// A caption or reading as one of the form's controls shows it.
struct TCaptionRow {
  const char* Name;
  const char* Control;
  const char* Text;

  friend void PrintTo(const TCaptionRow& row, std::ostream* os) { *os << row.Name; }
};

// Every text a label, edit box or button shows: its stored caption, and for
// a reading each kind of value a tick writes into it.
const TCaptionRow kCaptions[] = {
    {"Label1", "Label1", "經度"},
    {"Label2", "Label2", "緯度"},
    {"Label4", "Label4", "目前時間"},
    {"Label5", "Label5", "Label5"},
    {"Label5Time", "Label5", "2024/05/12 11:30:00"},
    {"Label6", "Label6", "所在半球"},
    {"Label7", "Label7", "Label7"},
    {"Label7NorthEast", "Label7", "北半球 東半球"},
    {"Label7SouthWest", "Label7", "南半球 西半球"},
    {"Label8", "Label8", "使用衛星顆數"},
    {"Label9", "Label9", "Label9"},
    {"Label9Satellites", "Label9", "08"},
    {"Label10", "Label10", "定位狀態"},
    {"Label11", "Label11", "Label11"},
    {"Label11Fixed", "Label11", "已定位"},
    {"Label11NotFixed", "Label11", "尚未定位"},
    {"Edit1", "Edit1", "Edit1"},
    {"Edit1Longitude", "Edit1", "12134.5"},
    {"Edit2", "Edit2", "Edit2"},
    {"Edit2Latitude", "Edit2", "2503.1"},
    {"Button1", "Button1", "接收"},
    {"Button2", "Button2", "停止接收"},
    {"Button3", "Button3", "離開"},
};

// Where a label's or button's text puts ink, in the control's own
// coordinates. A copy of the control draws it with room on every side, so
// that what the control itself would cut off is seen too. A label cuts its
// text at its contents, so the copy's contents grow away from the side the
// text is aligned to, which keeps the text where it was; a button centres
// its text, and its copy is flat, so only the text is drawn.
QRect InkWithRoom(const QWidget& control) {
  constexpr int kRoom = 16;
  std::unique_ptr<QWidget> copy;
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    auto copyLabel = std::make_unique<QLabel>(label->text());
    copyLabel->setTextFormat(label->textFormat());
    copyLabel->setAlignment(label->alignment());
    const Qt::Alignment align = label->alignment();
    QMargins grow;
    if (align & Qt::AlignHCenter) {
      grow = QMargins(kRoom, 0, kRoom, 0);
    } else {
      grow = align & Qt::AlignRight ? QMargins(kRoom, 0, 0, 0) : QMargins(0, 0, kRoom, 0);
    }
    if (align & Qt::AlignVCenter) {
      grow += QMargins(0, kRoom, 0, kRoom);
    } else {
      grow += align & Qt::AlignBottom ? QMargins(0, kRoom, 0, 0) : QMargins(0, 0, 0, kRoom);
    }
    copyLabel->setContentsMargins(label->contentsMargins() + QMargins(kRoom, kRoom, kRoom, kRoom) -
                                  grow);
    copy = std::move(copyLabel);
  } else if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    auto copyButton = std::make_unique<QPushButton>(button->text());
    copyButton->setFlat(true);
    copy = std::move(copyButton);
  } else {
    return {};
  }
  copy->setFont(control.font());
  copy->resize(control.size() + QSize(2 * kRoom, 2 * kRoom));
  const QImage image = copy->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal scale = image.devicePixelRatio();
  const QRect ink = InkBounds(image, image.rect(), BackgroundOf(image, image.rect()));
  if (ink.isEmpty()) return {};
  const auto logical = [&](int pixels, bool end) {
    const double at = pixels / scale;
    return static_cast<int>(end ? std::ceil(at) : std::floor(at)) - kRoom;
  };
  return QRect(QPoint(logical(ink.left(), false), logical(ink.top(), false)),
               QPoint(logical(ink.right() + 1, true) - 1, logical(ink.bottom() + 1, true) - 1));
}

class CaptionTest : public FormFixture, public ::testing::WithParamInterface<TCaptionRow> {};

// With the installed faces standing in for the form's, every text a control
// shows fits it: nothing is cut off.
TEST_P(CaptionTest, FitsItsControl) {
  const TCaptionRow& row = GetParam();
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(row.Control));
  ASSERT_NE(control, nullptr);
  const QString text = QString::fromUtf8(row.Text);
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(text);

  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // An edit box scrolls its text instead of cutting it, so fitting is its
    // width and line height against the room inside its frame.
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QFontMetrics metrics(edit->font());
    EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << row.Text;
    EXPECT_LE(metrics.height(), room.height()) << row.Text;
    return;
  }
  const QRect ink = InkWithRoom(*control);
  ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
  // A button's text stays inside its frame.
  const int frame = qobject_cast<QPushButton*>(control) != nullptr ? 2 : 0;
  const QRect inside = control->rect().adjusted(frame, frame, -frame, -frame);
  EXPECT_TRUE(inside.contains(ink))
      << row.Text << ": ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
      << ink.height() << " in " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
      << inside.height();
}

INSTANTIATE_TEST_SUITE_P(EveryText, CaptionTest, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) { return std::string(info.param.Name); });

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

// On a high-density screen (QT_SCALE_FACTOR, or X's Xft.dpi) the window
// keeps its proportions: every place and size stays as stored in the
// window's own units and the whole window is drawn at the screen's scale.
TEST_F(FormFixture, DrawsWholeAtTheScreensScale) {
  const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                          ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                          : 1.0;
  EXPECT_EQ(form->devicePixelRatioF(), scale);
  const QImage drawn = form->grab().toImage();
  EXPECT_EQ(drawn.size(), QSize(532, 605) * scale);
  EXPECT_EQ(drawn.devicePixelRatio(), scale);
  for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(form->rect().contains(control->geometry())) << control->objectName().toStdString();
  }
}

// The serial control is part of the window itself (TForm2::MSComm1), so it
// goes with it.
TEST_F(FormFixture, OwnsItsTimer) {
  ASSERT_NE(form->Timer1, nullptr);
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

// The scripts that press buttons with xdotool (./run, tools/bench --memcheck,
// atspi-check) and the tests on the real program click where the file the
// build writes from Unit2.ui says: the centre of each button as Qt lays the
// form out.
using FormPlacesForScripts = FormFixture;

TEST_F(FormPlacesForScripts, AreTheCentresOfTheFormsButtons) {
  const QList<QPushButton*> buttons = form->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(buttons.size(), 3);
  for (const QPushButton* button : buttons) {
    const QPoint centre = button->geometry().center();
    EXPECT_EQ(ButtonCentre(button->objectName()), centre)
        << button->objectName().toStdString() << " at " << centre.x() << "," << centre.y();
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
        TStartRow{"TwoDashes", {"satwatcher", "--iconic"}, TStartState::Minimized},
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
