// The sky panel of the window for any receiver, in this process: where its
// parts go beside the form, what the readings and the table show and what a
// screen reader learns of them, how the plot and the bars draw each kind of
// satellite, Label3 kept to its area, and a tick that brings the same view
// changing nothing.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CompassInk.h"
#include "EventPump.h"
#include "FormFixture.h"
#include "FormPlaces.h"
#include "Paints.h"
#include "SkyLayout.h"
#include "SkyPanel.h"
#include "StartUp.h"

namespace {

QRect PlaceOf(const TSkyRect& r) { return {r.Left, r.Top, r.Width, r.Height}; }

QString Q(const std::string& text) { return QString::fromStdString(text); }

TSkyRow Row(std::string system, std::string id, std::string signal, std::string elevation,
            std::string azimuth, std::string snr, bool used) {
  return {{std::move(system), std::move(id), std::move(signal), std::move(elevation),
           std::move(azimuth), std::move(snr), used ? "✓" : ""}};
}

TSkyMark Mark(std::string label, double elevation, double azimuth, double snr, TSkyState state) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double r = 1 - elevation / 90;
  return {std::move(label), r * std::sin(azimuth * kDegree), -r * std::cos(azimuth * kDegree),
          snr / kBarFullScale, state};
}

// A sky as a receiver with no fix yet and one with a 3D fix might show it.
TSkyView SearchingSky() {
  TSkyView view;
  view.Values = {"", "", "", "無", "", "搜尋中 12 秒", "3 顆，使用 0 顆"};
  view.Rows = {Row("GPS", "12", "L1 C/A", "40", "90", "", false),
               Row("GLONASS", "65", "", "10", "200", "18", false),
               Row("Galileo", "05", "L1-BC", "75", "0", "24", false)};
  view.Marks = {Mark("G12", 40, 90, 0, TSkyState::NotTracked),
                Mark("R65", 10, 200, 18, TSkyState::Tracked),
                Mark("E05", 75, 0, 24, TSkyState::Tracked)};
  return view;
}

TSkyView FixedSky() {
  TSkyView view;
  view.Values = {"52.3 公尺",           "1.9 公里/時", "84.4°",          "3D",
                 "P 1.8  H 0.9  V 1.5", "47 秒",       "4 顆，使用 3 顆"};
  view.Rows = {Row("GPS", "12", "L1 C/A", "41", "91", "44", true),
               Row("GPS", "12", "L5-I", "41", "91", "39", true),
               Row("GLONASS", "65", "", "11", "201", "28", false),
               Row("Galileo", "05", "L1-BC", "76", "1", "47", true),
               Row("北斗", "11", "B1I", "30", "300", "35", true)};
  view.Marks = {Mark("G12", 41, 91, 44, TSkyState::Used),
                Mark("R65", 11, 201, 28, TSkyState::Tracked),
                Mark("E05", 76, 1, 47, TSkyState::Used), Mark("C11", 30, 300, 35, TSkyState::Used)};
  return view;
}

// The window for any receiver on a line, shown as the program shows it.
class SkyPanelFixture : public ::testing::Test, protected TFormOnLine {
 protected:
  SkyPanelFixture()
      : TFormOnLine(true,
                    {.AnyReceiver = true, .Speed = 9600, .Port = {}, .Source = {}, .Record = {}}) {}

  void SetUp() override {
    ASSERT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
    ASSERT_NE(form->SkyPanel, nullptr);
    panel = form->SkyPanel.get();
    form->show();
    PumpUntil([&] { return form->isVisible(); });
  }

  // Shows `view` and lets the window repaint what it must.
  // The receiver sends `bytes`; returns once the serial control holds them.
  void Receive(std::string_view bytes) { ASSERT_TRUE(TFormOnLine::Receive(bytes)); }

  void ShowAndPaint(const TSkyView& view) {
    form->ShowSky(view);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
  }

  TSkyPanel* panel = nullptr;
};

TEST(SkyPanelDefault, TheDefaultWindowHasNone) {
  TFormOnLine line;
  EXPECT_EQ(line.form->SkyPanel, nullptr);
  EXPECT_EQ(line.form->findChild<QTableWidget*>(), nullptr);
  EXPECT_EQ(line.form->size(), QSize(kFormWidth, kFormHeight));
  EXPECT_TRUE(line.form->Label3->property("autoSize").toBool());
}

// The form's controls keep their places and sizes (Label3 is cut to its
// area), the panel's parts take theirs, and nothing covers anything else.
TEST_F(SkyPanelFixture, PartsTakeTheirPlacesBesideTheFormAndNothingOverlaps) {
  EXPECT_EQ(form->size(), QSize(kSkyWindowWidth, kFormHeight));
  for (const char* name :
       {"Label1", "Label2", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10",
        "Label11", "Edit1", "Edit2", "Button1", "Button2", "Button3", "Memo1"}) {
    auto* control = form->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->geometry(), FormPlace(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(form->Label3->geometry(), PlaceOf(kLabel3Area));
  for (std::size_t row = 0; row < kSkyCaptions.size(); ++row) {
    EXPECT_EQ(panel->Captions[row]->geometry(), PlaceOf(SkyCaptionRect(static_cast<int>(row))));
    EXPECT_EQ(panel->Values[row]->geometry(), PlaceOf(SkyValueRect(static_cast<int>(row))));
  }
  EXPECT_EQ(panel->Table->geometry(), PlaceOf(kSkyTableRect));
  EXPECT_EQ(panel->Plot->geometry(), PlaceOf(kSkyPlotRect));
  EXPECT_EQ(panel->Bars->geometry(), PlaceOf(kSkyBarsRect));

  ShowAndPaint(FixedSky());
  const QList<QWidget*> controls = form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    const QWidget& a = *controls[i];
    EXPECT_TRUE(form->rect().contains(a.geometry())) << a.objectName().toStdString();
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      const QWidget& b = *controls[j];
      EXPECT_FALSE(a.geometry().intersects(b.geometry()))
          << a.objectName().toStdString() << " and " << b.objectName().toStdString();
    }
  }
  // With its frame, the window fits a 1366×768 screen at the form's scale.
  const qreal scale = form->devicePixelRatioF();
  EXPECT_LE(form->frameGeometry().width(), 1366 * scale);
  EXPECT_LE(form->frameGeometry().height(), 768 * scale);
  EXPECT_EQ(form->grab().toImage().size(), QSize(kSkyWindowWidth, kFormHeight) * scale);
}

// Each reading: a caption in the form's title font naming, for a screen
// reader, its value to the right in the window's font.
TEST_F(SkyPanelFixture, ReadingsAreCaptionedAsTheFormsAre) {
  const TSkyView view = FixedSky();
  ShowAndPaint(view);
  for (std::size_t row = 0; row < kSkyCaptions.size(); ++row) {
    const QLabel& caption = *panel->Captions[row];
    QLabel& value = *panel->Values[row];
    const QString name = QString::fromUtf8(kSkyCaptions[row].data(),
                                           static_cast<qsizetype>(kSkyCaptions[row].size()));
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(caption.text(), name);
    EXPECT_EQ(caption.font().family(), form->Label4->font().family());
    EXPECT_EQ(caption.font().pixelSize(), form->Label4->font().pixelSize());
    EXPECT_EQ(QFontInfo(caption.font()).family(), QFontInfo(form->Label4->font()).family());
    EXPECT_NE(caption.font().styleStrategy() & QFont::PreferNoShaping, 0);
    EXPECT_EQ(caption.buddy(), &value);
    EXPECT_EQ(value.font(), form->Label5->font());
    EXPECT_EQ(value.textFormat(), Qt::PlainText);
    EXPECT_EQ(value.text(), Q(view.Values[row]));
    EXPECT_LE(value.fontMetrics().horizontalAdvance(value.text()), value.width());
    EXPECT_LT(caption.geometry().right(), value.geometry().left());

    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&value);
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->role(), QAccessible::StaticText);
    EXPECT_EQ(reading->text(QAccessible::Name), name);
    EXPECT_EQ(reading->text(QAccessible::Value), Q(view.Values[row]));
  }
}

// The table as Qt hands it to a screen reader: a table with the column
// headers, one row per satellite per signal with the view's cells.
TEST_F(SkyPanelFixture, TableReadsAsATableWithItsColumnHeaders) {
  for (const TSkyView& view : {SearchingSky(), FixedSky(), SearchingSky(), TSkyView{}}) {
    ShowAndPaint(view);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(panel->Table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->columnCount(), static_cast<int>(kSkyColumns.size()));
    ASSERT_EQ(cells->rowCount(), static_cast<int>(view.Rows.size()));
    for (int c = 0; c < cells->columnCount(); ++c) {
      const QString header = QString::fromUtf8(kSkyColumns[static_cast<std::size_t>(c)].data());
      EXPECT_EQ(panel->Table->horizontalHeaderItem(c)->text(), header);
      for (int r = 0; r < cells->rowCount(); ++r) {
        QAccessibleInterface* cell = cells->cellAt(r, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name),
                  Q(view.Rows[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)]))
            << "row " << r << " column " << c;
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
        // Qt makes the header cells anew for whoever asks and keeps none:
        // handed to its cache, they go with the table.
        for (QAccessibleInterface* made : headers) QAccessible::uniqueId(made);
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.front()->text(QAccessible::Name), header);
      }
    }
  }
  EXPECT_TRUE(panel->Table->verticalHeader()->isHidden());
  EXPECT_EQ(panel->Table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The table's cells look as the style draws them: each kind of cell of a
// sky, a row selected, the current cell under focus, and a cell too narrow
// for its text, cut with an ellipsis.
TEST_F(SkyPanelFixture, TableCellsLookAsTheStyleDrawsThem) {
  TSkyView view = FixedSky();
  view.Rows.push_back(
      Row("a talker of its own, longer than its column", "7", "9", "", "", "", false));
  ShowAndPaint(view);
  QTableWidget& table = *panel->Table;
  QAbstractItemDelegate* cells = table.itemDelegate();
  QStyledItemDelegate styles(&table);
  const auto shown = [&](QAbstractItemDelegate* drawing) {
    table.setItemDelegate(drawing);
    return table.viewport()->grab().toImage();
  };
  struct TState {
    const char* Name;
    std::function<void()> Set;
  };
  const TState states[] = {
      {"nothing selected", [&] { table.clearSelection(); }},
      {"a row selected", [&] { table.selectRow(1); }},
      {"the current cell under focus",
       [&] {
         table.setFocus();
         table.setCurrentCell(3, 4);
       }},
  };
  for (const TState& state : states) {
    state.Set();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(cells), shown(&styles)) << state.Name;
  }
  table.setItemDelegate(cells);
}

// The same view again changes nothing; a changed cell is the only one set;
// the drawings repaint only when their marks changed.
TEST_F(SkyPanelFixture, ATickWithTheSameViewChangesNothing) {
  ShowAndPaint(FixedSky());
  const TPaints plotPaints(*panel->Plot);
  const TPaints barPaints(*panel->Bars);
  const TPaints tablePaints(*panel->Table->viewport());
  std::vector<QModelIndex> changed;
  QObject::connect(panel->Table->model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to) {
                     for (int r = from.row(); r <= to.row(); ++r) {
                       for (int c = from.column(); c <= to.column(); ++c) {
                         changed.push_back(from.siblingAtRow(r).siblingAtColumn(c));
                       }
                     }
                   });
  ShowAndPaint(FixedSky());
  EXPECT_EQ(plotPaints.Count, 0);
  EXPECT_EQ(barPaints.Count, 0);
  EXPECT_EQ(tablePaints.Count, 0);
  EXPECT_TRUE(changed.empty());

  // One cell of one row: that cell alone; the marks are the same.
  TSkyView view = FixedSky();
  view.Rows[1].Cells[5] = "40";
  ShowAndPaint(view);
  ASSERT_EQ(changed.size(), 1U);
  EXPECT_EQ(changed.front().row(), 1);
  EXPECT_EQ(changed.front().column(), 5);
  EXPECT_EQ(plotPaints.Count, 0);
  EXPECT_EQ(barPaints.Count, 0);

  // A bar grew: the bars repaint; the plot, which shows no bar, and the
  // table are left alone.
  changed.clear();
  view.Marks[2].Bar = 0.5;
  ShowAndPaint(view);
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(plotPaints.Count, 0);
  EXPECT_GE(barPaints.Count, 1);

  // A dot moved: the plot repaints.
  view.Marks[2].X = *view.Marks[2].X + 0.1;
  ShowAndPaint(view);
  EXPECT_GE(plotPaints.Count, 1);
}

// What the window shows of the plot and the bars, repainted piece by piece
// as the marks change, is what drawing the new marks afresh gives: nothing
// a change moved is left behind, nothing it reached is missed.
TEST_F(SkyPanelFixture, DrawingsRepaintedInPiecesShowWhatTheyDrawAfresh) {
  using TMarks = std::vector<TSkyMark>;
  const struct {
    const char* Name;
    std::function<void(TMarks&)> Change;
  } kChanges[] = {
      {"a bar grows", [](TMarks& m) { m[0].Bar = 0.95; }},
      {"a bar falls to nothing", [](TMarks& m) { m[1].Bar = 0; }},
      {"a satellite comes into use", [](TMarks& m) { m[1].State = TSkyState::Used; }},
      {"a satellite is lost", [](TMarks& m) { m[3].State = TSkyState::NotTracked; }},
      {"a dot moves across the sky", [](TMarks& m) { m[0].X = -0.5; }},
      // Onto E05's label: both labels find other sides.
      {"a dot moves next to another",
       [](TMarks& m) {
         m[3].X = *m[2].X + 0.02;
         m[3].Y = *m[2].Y + 0.01;
       }},
      {"a satellite leaves the plot",
       [](TMarks& m) {
         m[1].X.reset();
         m[1].Y.reset();
       }},
      {"it comes back", [](TMarks& m) { m[1].X = 0.3, m[1].Y = 0.3; }},
      {"a satellite leaves the sky", [](TMarks& m) { m.pop_back(); }},
      {"another comes", [](TMarks& m) { m.push_back(Mark("J02", 60, 45, 30, TSkyState::Used)); }},
  };
  for (QWidget* drawing :
       {static_cast<QWidget*>(panel->Plot), static_cast<QWidget*>(panel->Bars)}) {
    TSkyView view = FixedSky();
    ShowAndPaint(view);
    // The drawing's pixels as the window keeps them: drawn whole once, then
    // only where the drawing repaints.
    const auto drawn = [&](const QRegion& where) {
      QImage image(drawing->size() * drawing->devicePixelRatioF(), QImage::Format_RGB32);
      image.setDevicePixelRatio(drawing->devicePixelRatioF());
      image.fill(Qt::magenta);
      drawing->render(&image, QPoint(), where);
      return image;
    };
    QImage shown = drawn(QRegion(drawing->rect()));
    TPaints painted(*drawing);
    for (const auto& change : kChanges) {
      change.Change(view.Marks);
      painted.Region = QRegion();
      ShowAndPaint(view);
      const QRegion repainted = painted.Region;
      // A region is drawn from its corner on; none means the whole.
      if (!repainted.isEmpty()) {
        drawing->render(&shown, repainted.boundingRect().topLeft(), repainted);
      }
      EXPECT_EQ(shown, drawn(QRegion(drawing->rect())))
          << change.Name << ", " << drawing->objectName().toStdString();
    }
  }
}

// Label3 in the reading for any receiver: cut to its area, with an
// ellipsis where it was cut, never grown under the memo or over the panel.
TEST_F(SkyPanelFixture, Label3IsCutToItsArea) {
  const struct {
    const char* Name;
    QString Remainder;
    bool Cut;
  } kCases[] = {
      {"ShortLine", QStringLiteral("$GNVTG,,T,,M,0.0,N,0.0,K,N*2C\r\n"), false},
      {"LongLine", QString(400, QLatin1Char('x')) + QStringLiteral("\r\n"), true},
      {"ManyLines", QStringLiteral("$GNGLL,,,,,,V,N*7A\r\n").repeated(20), true},
      {"ManyLongLines", (QString(300, QLatin1Char(',')) + QLatin1Char('\n')).repeated(9), true},
  };
  const QFontMetrics metrics(form->Label3->font());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    const QByteArray bytes = c.Remainder.toLatin1();
    Receive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    Tick();
    EXPECT_EQ(form->Label3->geometry(), PlaceOf(kLabel3Area));
    const QStringList lines = form->Label3->text().split(QLatin1Char('\n'));
    EXPECT_LE(lines.size() * metrics.lineSpacing(), kLabel3Area.Height);
    for (const QString& line : lines) {
      EXPECT_LE(metrics.horizontalAdvance(line), kLabel3Area.Width) << line.toStdString();
    }
    EXPECT_EQ(form->Label3->text().endsWith(QStringLiteral("…")), c.Cut)
        << form->Label3->text().toStdString();
  }
}

// The colour of the pixels around `at` in `image` that are not the sky's
// white or the rings' greys, if one colour holds most of them.
QColor InkAround(const QImage& image, QPoint at, int radius) {
  std::map<QRgb, int> seen;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y) {
    for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
      if (!image.rect().contains(x, y)) continue;
      seen[image.pixel(x, y)]++;
    }
  }
  QRgb most = 0;
  int count = 0;
  for (const auto& [rgb, n] : seen) {
    if (n > count) {
      most = rgb;
      count = n;
    }
  }
  return QColor(most);
}

// The plot: north up, east to the right, each satellite in its state's ink
// (an outline when not tracked) at its place; the bars: one per satellite,
// as high as its signal on the 0–50 dB-Hz scale, in the same inks.
TEST_F(SkyPanelFixture, PlotAndBarsDrawEachSatelliteInItsStatesInk) {
  TSkyView view;
  view.Marks = {Mark("G01", 0, 0, 50, TSkyState::Used),         // north, on the rim
                Mark("R02", 0, 90, 25, TSkyState::Tracked),     // east, on the rim
                Mark("E03", 90, 0, 0, TSkyState::NotTracked)};  // the zenith
  ShowAndPaint(view);
  const QImage plot = panel->Plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal scale = plot.devicePixelRatio();
  const QPointF centre = QRectF(panel->Plot->rect()).center() * scale;
  // Where the rim is: the sky's white ends there, right of the zenith.
  double rim = 0;
  for (int x = static_cast<int>(centre.x()); x < plot.width(); ++x) {
    if (QColor(plot.pixel(x, static_cast<int>(centre.y() + 3 * scale))) == Qt::white) {
      rim = x + 1 - centre.x();
    }
  }
  ASSERT_GT(rim, 50) << "no rim drawn";
  const int dot = static_cast<int>(2 * scale);
  EXPECT_EQ(
      InkAround(plot, QPoint(static_cast<int>(centre.x()), static_cast<int>(centre.y() - rim)),
                dot),
      kSkyUsedColour)
      << "north is up";
  EXPECT_EQ(
      InkAround(plot, QPoint(static_cast<int>(centre.x() + rim), static_cast<int>(centre.y())),
                dot),
      kSkyTrackedColour)
      << "east is right";
  // Not tracked: the sky shows through the dot.
  EXPECT_EQ(QColor(plot.pixel((centre + QPointF(2, 2) * scale).toPoint())), QColor(Qt::white));

  const QImage bars = panel->Bars->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Each bar's column: how many pixel rows hold its ink.
  const auto columnOf = [&](const QColor& ink) {
    int first = -1;
    int top = bars.height();
    int bottom = -1;
    for (int x = 0; x < bars.width(); ++x) {
      for (int y = 0; y < bars.height(); ++y) {
        if (QColor(bars.pixel(x, y)) != ink) continue;
        if (first < 0) first = x;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    return std::tuple{first, bottom - top + 1};
  };
  const auto [usedAt, usedHeight] = columnOf(kSkyUsedColour);
  const auto [trackedAt, trackedHeight] = columnOf(kSkyTrackedColour);
  ASSERT_GE(usedAt, 0) << "no bar in green";
  ASSERT_GE(trackedAt, 0) << "no bar in blue";
  EXPECT_LT(usedAt, trackedAt) << "bars in the marks' order";
  EXPECT_NEAR(trackedHeight * 2.0, usedHeight, 2 * scale) << "25 dB-Hz is half of 50";
  EXPECT_GT(usedHeight, bars.height() / 2);
}

// With no satellite in it, the plot's only dark ink is the rim's letters:
// one at each point of the compass, in the middle of its side, and none in
// a corner.
TEST_F(SkyPanelFixture, PlotMarksThePointsOfTheCompassOutsideTheRim) {
  ShowAndPaint(TSkyView{});
  const QImage plot = panel->Plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int w = plot.width();
  const int h = plot.height();
  const auto inkIn = [&](int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) dark += QColor(plot.pixel(x, y)).lightness() < 96;
    }
    return dark;
  };
  ExpectTheCompassPointsInked(w, h, inkIn);
}

}  // namespace
