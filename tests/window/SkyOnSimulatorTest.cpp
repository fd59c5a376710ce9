// The sky panel end to end: the window on the terminal device reading
// satwatcher-sim's receiver from a cold start. At every tick the table, as
// Qt hands it to a screen reader, holds the rows that the program's own
// reading makes of everything the window has read so far; 首次定位 counts
// the search in seconds, then shows the seconds the fix took.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QRegularExpression>
#include <QTableWidget>
#include <string>
#include <vector>

#include "EventPump.h"
#include "FormFixture.h"
#include "SentenceReader.h"
#include "SimulatedReceiver.h"
#include "SkyPanel.h"
#include "SkyView.h"

namespace {

// The table's rows as a screen reader reads them: each cell's name, row by
// row, through the table's accessible interface.
std::vector<TSkyRow> RowsReadFrom(QTableWidget& table) {
  std::vector<TSkyRow> rows;
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&table);
  if (interface == nullptr || interface->tableInterface() == nullptr) return rows;
  QAccessibleTableInterface& cells = *interface->tableInterface();
  for (int r = 0; r < cells.rowCount(); ++r) {
    TSkyRow row;
    for (int c = 0; c < cells.columnCount() && c < static_cast<int>(row.Cells.size()); ++c) {
      QAccessibleInterface* cell = cells.cellAt(r, c);
      if (cell != nullptr) {
        row.Cells[static_cast<std::size_t>(c)] = cell->text(QAccessible::Name).toStdString();
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Printed(const std::vector<TSkyRow>& rows) {
  std::string out;
  for (const TSkyRow& row : rows) {
    for (const std::string& cell : row.Cells) out += cell + "|";
    out += "\n";
  }
  return out;
}

TEST(SkyOnSimulator, TableFollowsTheSentencesAndFirstFixCountsUp) {
  constexpr int kColdSeconds = 3;
  TWindowOnSimulator on;
  ASSERT_TRUE(
      on.Start({QStringLiteral("--speed"), QStringLiteral("9600"),
                QStringLiteral("--cold-start=%1").arg(kColdSeconds)},
               {.AnyReceiver = true, .Speed = 9600, .Port = {}, .Source = {}, .Record = {}}));
  TForm2Window& form = *on.form;
  ASSERT_NE(form.SkyPanel, nullptr);
  QLabel& firstFix = *form.SkyPanel->Values[5];

  // The program's own reading, given each read the window showed, in turn.
  TSentenceReader reader;
  TDisplayUpdate shown;
  QString read = form.Memo1->toPlainText();
  QStringList counts;
  bool sawUsed = false;
  bool sawUnused = false;
  on.PressReceive();
  for (int tick = 0; tick < 30; ++tick) {
    ASSERT_TRUE(PumpUntil([&] { return form.Memo1->toPlainText() != read; }))
        << "no tick showed a read";
    read = form.Memo1->toPlainText();
    const QByteArray bytes = read.toLatin1();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const TSentenceReader before = reader;
    const TDisplayUpdate shownBefore = shown;
    ShowUpdate(shown, reader.Read(text));
    std::vector<TSkyRow> expected = MakeSkyView(shown, {}).Rows;
    const std::vector<TSkyRow> rows = RowsReadFrom(*form.SkyPanel->Table);
    if (rows != expected && text.ends_with('\n')) {
      // The memo shows a read that ends between a sentence's CR and its LF
      // as a finished line; the window finishes it with the next read's LF.
      TSentenceReader held = before;
      TDisplayUpdate heldShown = shownBefore;
      ShowUpdate(heldShown, held.Read(text.substr(0, text.size() - 1)));
      if (MakeSkyView(heldShown, {}).Rows == rows) {
        reader = held;
        shown = heldShown;
        expected = rows;
      }
    }
    ASSERT_EQ(rows, expected) << "at tick " << tick << "; the table:\n"
                              << Printed(rows) << "the reading:\n"
                              << Printed(expected);
    for (const TSkyRow& row : rows) (row.Cells[6].empty() ? sawUnused : sawUsed) = true;
    if (counts.isEmpty() || counts.back() != firstFix.text()) counts << firstFix.text();
    if (!firstFix.text().startsWith(QStringLiteral("搜尋中")) && sawUsed &&
        tick > kColdSeconds + 3) {
      break;
    }
  }
  EXPECT_TRUE(sawUnused) << "no satellite in view but unused while searching";
  EXPECT_TRUE(sawUsed) << "no satellite used once fixed";

  // 首次定位: 搜尋中 0 秒, 1 秒, … one a tick, then the seconds the fix took.
  ASSERT_GE(counts.size(), 2) << counts.join(QLatin1Char(',')).toStdString();
  const QRegularExpression searching(QStringLiteral("^搜尋中 (\\d+) 秒$"));
  const QRegularExpression found(QStringLiteral("^(\\d+) 秒$"));
  int last = -1;
  for (qsizetype i = 0; i + 1 < counts.size(); ++i) {
    const QRegularExpressionMatch match = searching.match(counts[i]);
    ASSERT_TRUE(match.hasMatch()) << counts[i].toStdString();
    EXPECT_GT(match.captured(1).toInt(), last) << counts.join(QLatin1Char(',')).toStdString();
    last = match.captured(1).toInt();
  }
  EXPECT_TRUE(counts.front().startsWith(QStringLiteral("搜尋中 0 秒")) ||
              counts.front().startsWith(QStringLiteral("搜尋中 1 秒")))
      << counts.front().toStdString();
  const QRegularExpressionMatch fix = found.match(counts.back());
  ASSERT_TRUE(fix.hasMatch()) << counts.back().toStdString();
  EXPECT_GE(fix.captured(1).toInt(), kColdSeconds - 1);
  EXPECT_LE(fix.captured(1).toInt(), last + 1);
  EXPECT_TRUE(on.boxes.Seen.empty()) << on.boxes.Seen.front().Text.toStdString();
}

}  // namespace
