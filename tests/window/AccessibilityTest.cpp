// What a screen reader learns from the window, through Qt's accessibility
// interfaces (what its AT-SPI bridge hands to Orca): every edit box and
// reading is named by its caption and tied to it, a reading's value is what
// it shows, the memo says what it holds, and a new reading is announced.

#include <QAccessible>
#include <string>
#include <vector>

#include "FormFixture.h"

namespace {

struct TNamedRow {
  const char* Control;
  const char* Name;
  const char* Caption;  // the caption it is labelled by, or nothing
  QAccessible::Role Role;

  friend void PrintTo(const TNamedRow& row, std::ostream* os) { *os << row.Control; }
};

const TNamedRow kNamed[] = {
    {"Edit1", "經度", "Label1", QAccessible::EditableText},
    {"Edit2", "緯度", "Label2", QAccessible::EditableText},
    {"Label5", "目前時間", "Label4", QAccessible::StaticText},
    {"Label7", "所在半球", "Label6", QAccessible::StaticText},
    {"Label9", "使用衛星顆數", "Label8", QAccessible::StaticText},
    {"Label11", "定位狀態", "Label10", QAccessible::StaticText},
    {"Memo1", "接收到的文字", nullptr, QAccessible::EditableText},
    {"Label3", "Label3", nullptr, QAccessible::StaticText},  // no caption: its text names it
    {"Button1", "接收", nullptr, QAccessible::Button},
};

// The objects `interface` has the relation `relation` with.
std::vector<QObject*> Related(QAccessibleInterface& interface, QAccessible::Relation relation) {
  std::vector<QObject*> objects;
  for (const auto& [other, how] : interface.relations(relation)) {
    if (other != nullptr && (how & relation)) objects.push_back(other->object());
  }
  return objects;
}

class NamedTest : public FormFixture, public ::testing::WithParamInterface<TNamedRow> {};

TEST_P(NamedTest, IsNamedAndLabelledByItsCaption) {
  const TNamedRow& row = GetParam();
  auto* control = form->findChild<QWidget*>(QString::fromLatin1(row.Control));
  ASSERT_NE(control, nullptr);
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(interface, nullptr);
  EXPECT_EQ(interface->role(), row.Role);
  EXPECT_EQ(interface->text(QAccessible::Name), QString::fromUtf8(row.Name));

  const std::vector<QObject*> labels = Related(*interface, QAccessible::Label);
  if (row.Caption == nullptr) {
    EXPECT_TRUE(labels.empty());
    return;
  }
  auto* caption = form->findChild<QLabel*>(QString::fromLatin1(row.Caption));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(labels, std::vector<QObject*>{caption});
  // And the other way round: the caption labels it.
  QAccessibleInterface* captionInterface = QAccessible::queryAccessibleInterface(caption);
  ASSERT_NE(captionInterface, nullptr);
  EXPECT_EQ(Related(*captionInterface, QAccessible::Labelled), std::vector<QObject*>{control});
  EXPECT_EQ(captionInterface->text(QAccessible::Name), caption->text());
}

INSTANTIATE_TEST_SUITE_P(EveryNamedControl, NamedTest, ::testing::ValuesIn(kNamed),
                         [](const auto& info) { return std::string(info.param.Control); });

TEST_F(FormFixture, WindowIsNamedSatwatcher) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Satwatcher");
}

TEST_F(FormFixture, MemoSaysWhatItHolds) {
  QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(form->Memo1);
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->text(QAccessible::Description).isEmpty());
  EXPECT_EQ(memo->text(QAccessible::Value), "Memo1");  // what it shows
}

// A reader says the caption, then the reading: "定位狀態 已定位".
TEST_F(FormFixture, ReadingsAreTheirCaptionAndWhatTheyShow) {
  Receive(std::string(kFixedGga) + std::string(kValidRmc));
  Tick();
  const struct {
    QLabel* Reading;
    const char* Caption;
    const char* Value;
  } kReadings[] = {{form->Label11, "定位狀態", "已定位"},
                   {form->Label9, "使用衛星顆數", "08"},
                   {form->Label7, "所在半球", "北半球 東半球"},
                   {form->Label5, "目前時間", "2024/05/12 11:30:00"}};
  for (const auto& r : kReadings) {
    SCOPED_TRACE(r.Caption);
    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(r.Reading);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->text(QAccessible::Name), QString::fromUtf8(r.Caption));
    EXPECT_EQ(reading->text(QAccessible::Value), QString::fromUtf8(r.Value));
    // Its text, as a reader walks it.
    QAccessibleTextInterface* text = reading->textInterface();
    ASSERT_NE(text, nullptr);
    const QString value = QString::fromUtf8(r.Value);
    EXPECT_EQ(text->characterCount(), value.size());
    EXPECT_EQ(text->text(0, text->characterCount()), value);
    EXPECT_EQ(text->text(1, 0), QString()) << "a range that runs backwards";
    EXPECT_EQ(text->text(0, text->characterCount() + 1), QString()) << "a range past the end";
  }
  QAccessibleInterface* longitude = QAccessible::queryAccessibleInterface(form->Edit1);
  ASSERT_NE(longitude, nullptr);
  EXPECT_EQ(longitude->text(QAccessible::Name), "經度");
  EXPECT_EQ(longitude->text(QAccessible::Value), "12134.5");
}

}  // namespace
