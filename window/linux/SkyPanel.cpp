#include "SkyPanel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStaticText>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Accessibility.h"
#include "Fonts.h"
#include "SkyCells.h"
#include "SkyLabels.h"
#include "SkyLayout.h"

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect PlaceOf(const TSkyRect& rect) { return {rect.Left, rect.Top, rect.Width, rect.Height}; }

const QColor kSky(255, 255, 255);
const QColor kGrid(200, 200, 200);
const QColor kInk(0, 0, 0);

// The fill and the edge a satellite is drawn with.
struct TMarkInk {
  QColor Fill;
  QColor Edge;
};

TMarkInk InkOf(TSkyState state) {
  switch (state) {
    case TSkyState::Used:
      return {kSkyUsedColour, kSkyUsedColour};
    case TSkyState::Tracked:
      return {kSkyTrackedColour, kSkyTrackedColour};
    case TSkyState::NotTracked:
      break;
  }
  return {Qt::transparent, kSkyOutlineColour};
}

// The form's captions are in its Ming face at 12 points.
QFont TitleFont() {
  QFont font(QStringLiteral("新細明體"));
  font.setPointSize(12);
  font.setPixelSize(FormFontPixels(font));
  return font;
}

// The labels and the scale's numbers are ASCII, which needs no shaping:
// drawn without it, as the form's captions are, they cost a fraction.
QFont Unshaped(QFont font) {
  font.setKerning(false);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

// The drawings' font as `device` draws it: the same face whether the marks
// are laid out for a widget or drawn by a painter on it.
QFont FaceOn(const QFont& font, QPaintDevice* device) { return {Unshaped(font), device}; }

// The satellites' labels in one font, each laid out once: the plot draws
// dozens whenever one of them moves. Kept while a drawing is on the
// screen: laid-out text holds on to the font's face, which goes with the
// application.
struct TLabels {
  QFont Font;
  std::unordered_map<std::string, QStaticText> Laid;
};

std::optional<TLabels>& KeptLabels() {
  static std::optional<TLabels> kept;
  return kept;
}

const QStaticText& LabelOf(const std::string& label, const QFont& font) {
  std::optional<TLabels>& kept = KeptLabels();
  // The labels of a sky: a few hundred at most.
  constexpr std::size_t kMost = 1024;
  if (!kept || kept->Font != font || kept->Laid.size() >= kMost) kept.emplace(TLabels{font, {}});
  auto found = kept->Laid.find(label);
  if (found == kept->Laid.end()) {
    QStaticText text(FromUtf8(label));
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), font);
    found = kept->Laid.emplace(label, text).first;
  }
  return found->second;
}

// The cells whose texts are numbers or a mark read best centred.
bool Centred(std::size_t column) { return column != 0 && column != 2; }

}  // namespace

namespace {

// Where the plot's rim lies in `area`, and the room kept around it.
struct TPlotPlace {
  QPointF Zenith;
  double Radius;
  double Room;
};

TPlotPlace PlotPlaceOf(const QRectF& area, const QFontMetricsF& metrics) {
  // Room around the rim for the labels of satellites on the horizon.
  const double room = metrics.height();
  const double radius = std::max(1.0, std::min(area.width(), area.height()) / 2 - room);
  return {area.center(), radius, room};
}

// Where the bars' chart lies in `area`, the width of a bar's slot, and
// whether the labels stand upright.
struct TBarsPlace {
  QRectF Chart;
  double Slot;
  bool Upright;
};

TBarsPlace BarsPlaceOf(const QRectF& area, const std::vector<TSkyMark>& marks, const QFont& font) {
  const QFontMetricsF metrics(font);
  // The scale's numbers on the left; the labels under the bars.
  const double scaleWidth = metrics.horizontalAdvance(QStringLiteral("50")) + 6;
  double widest = 0;
  for (const TSkyMark& mark : marks) {
    widest = std::max(widest, LabelOf(mark.Label, font).size().width());
  }
  const double slot =
      marks.empty() ? 0 : (area.width() - scaleWidth) / static_cast<double>(marks.size());
  // Labels lie across under their bars while they fit; beyond that they
  // stand upright.
  const bool upright = slot < widest + 2;
  const double labelRoom = (upright ? widest : metrics.height()) + 4;
  const QRectF chart(area.left() + scaleWidth, area.top() + metrics.height() / 2,
                     area.width() - scaleWidth, area.height() - labelRoom - metrics.height() / 2);
  return {chart, slot, upright};
}

double BarMiddle(const TBarsPlace& place, std::size_t i) {
  return place.Chart.left() + place.Slot * (static_cast<double>(i) + 0.5);
}

}  // namespace

void DrawSkyPlotBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& /*marks*/, const QFont& font) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(FaceOn(font, painter.device()));
  const TPlotPlace place = PlotPlaceOf(area, QFontMetricsF(painter.font()));
  const QPointF zenith = place.Zenith;
  const double radius = place.Radius;

  painter.setPen(QPen(kSkyOutlineColour, 1));
  painter.setBrush(kSky);
  painter.drawEllipse(zenith, radius, radius);
  painter.setPen(QPen(kGrid, 1));
  painter.drawLine(QPointF(zenith.x(), zenith.y() - radius),
                   QPointF(zenith.x(), zenith.y() + radius));
  painter.drawLine(QPointF(zenith.x() - radius, zenith.y()),
                   QPointF(zenith.x() + radius, zenith.y()));
  painter.setBrush(Qt::NoBrush);
  for (const double ring : kSkyRings) {
    if (ring >= 1.0) continue;  // the rim, drawn above
    painter.drawEllipse(zenith, ring * radius, ring * radius);
  }
  // The points of the compass, each a letter in the room outside the rim.
  painter.setPen(kInk);
  const double letterAt = radius + place.Room / 2;
  for (const TSkyCompassPoint& point : kSkyCompass) {
    const QPointF at(zenith.x() + point.East * letterAt, zenith.y() + point.South * letterAt);
    painter.drawText(
        QRectF(at.x() - place.Room, at.y() - place.Room / 2, 2 * place.Room, place.Room),
        Qt::AlignCenter, QString::fromLatin1(point.Letter));
  }
  painter.restore();
}

namespace {

// A satellite's dot in its ink at a size and scale, drawn once: a smoothed
// circle and its edge cost more than all else the plot draws, and the sky
// holds dozens. Its middle is the middle of its pixel, where a dot is put.
struct TDotDrawing {
  QImage Pixels;
  double Half = 0;  // from the image's corner to the dot's middle, in the plot's pixels
};

constexpr double kDotEdge = 1.5;

// Whole pixels across a dot and its edge, an odd count so that the middle
// pixel is the dot's.
int DotSide(double dot, qreal ratio) {
  return 2 * static_cast<int>(std::ceil((dot + kDotEdge) * ratio)) + 1;
}

// The drawing is a copy: the next dot of another ink or size may move the
// ones kept.
TDotDrawing DotOf(TSkyState state, double dot, qreal ratio) {
  struct TKept {
    TSkyState State;
    double Dot;
    qreal Ratio;
    TDotDrawing Drawing;
  };
  // Three inks at the sizes and scales in use: a handful.
  static std::vector<TKept> kept;
  for (const TKept& each : kept) {
    if (each.State == state && each.Dot == dot && each.Ratio == ratio) return each.Drawing;
  }
  if (kept.size() >= 12) kept.clear();
  const int side = DotSide(dot, ratio);
  QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  pixels.setDevicePixelRatio(ratio);
  const double half = side / (2 * ratio);
  QPainter painter(&pixels);
  painter.setRenderHint(QPainter::Antialiasing);
  const TMarkInk ink = InkOf(state);
  painter.setPen(QPen(ink.Edge, kDotEdge));
  painter.setBrush(ink.Fill);
  painter.drawEllipse(QPointF(half, half), dot, dot);
  painter.end();
  kept.push_back({state, dot, ratio, {pixels, half}});
  return kept.back().Drawing;
}

// The pixels a piece may ink, and a little more: a glyph's bearing may
// reach past its label's box, a pen's half past its rectangle.
QRect InkedBy(const TSkyPiece& piece) { return piece.Place.toAlignedRect().adjusted(-2, -2, 2, 2); }

}  // namespace

TSkyPieces SkyPlotPieces(const QRectF& area, const std::vector<TSkyMark>& marks, const QFont& font,
                         QPaintDevice& device) {
  const QFont face = FaceOn(font, &device);
  const QFontMetricsF metrics(face);
  const TPlotPlace place = PlotPlaceOf(area, metrics);
  const QPointF zenith = place.Zenith;
  const double radius = place.Radius;
  const double dot = std::max(3.0, metrics.height() * 0.4);
  const qreal ratio = device.devicePixelRatioF();
  const double side = DotSide(dot, ratio) / ratio;
  TSkyPieces pieces;
  std::vector<TSkyLabel> spots;
  std::vector<const TSkyMark*> placed;
  for (const TSkyMark& mark : marks) {
    if (!mark.X || !mark.Y) continue;
    // X grows to the east, Y to the south, as the screen's axes do.
    const QPointF at(zenith.x() + *mark.X * radius, zenith.y() + *mark.Y * radius);
    // The dot's middle at the middle of the device pixel `at` falls in.
    const QPointF corner((std::floor(at.x() * ratio) + 0.5) / ratio - side / 2,
                         (std::floor(at.y() * ratio) + 0.5) / ratio - side / 2);
    pieces.push_back(
        {TSkyPiece::TKind::Dot, QRectF(corner, QSizeF(side, side)), mark.State, {}, dot});
    placed.push_back(&mark);
    spots.push_back({at.x(), at.y(), LabelOf(mark.Label, face).size().width(), metrics.height()});
  }
  // Each label beside its dot where it covers no other label or dot.
  const std::vector<TSkyBox> boxes =
      PlaceSkyLabels(spots, dot + 0.75, 1, {area.left(), area.top(), area.width(), area.height()});
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    pieces.push_back({TSkyPiece::TKind::Label,
                      QRectF(boxes[i].Left, boxes[i].Top, spots[i].Width, spots[i].Height),
                      placed[i]->State, placed[i]->Label, 0});
  }
  return pieces;
}

void DrawSkyPlot(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                 const QFont& font) {
  DrawSkyPlotBackground(painter, area, marks, font);
  DrawSkyPieces(painter, SkyPlotPieces(area, marks, font, *painter.device()), font);
}

void DrawSkyBarsBackground(QPainter& painter, const QRectF& area,
                           const std::vector<TSkyMark>& marks, const QFont& font) {
  painter.save();
  painter.setFont(FaceOn(font, painter.device()));
  const QFontMetricsF metrics(painter.font());
  const TBarsPlace place = BarsPlaceOf(area, marks, painter.font());
  const QRectF& chart = place.Chart;

  painter.setPen(kInk);
  constexpr int kStep = 10;  // dB-Hz between the scale's lines
  for (int level = 0; level <= static_cast<int>(kBarFullScale); level += kStep) {
    const double y = chart.bottom() - chart.height() * level / kBarFullScale;
    painter.setPen(QPen(level == 0 ? kSkyOutlineColour : kGrid, 1));
    painter.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
    painter.setPen(kInk);
    const QString number = QString::number(level);
    painter.drawText(
        QPointF(chart.left() - 4 - metrics.horizontalAdvance(number), y + metrics.ascent() / 2 - 1),
        number);
  }

  // The labels under the bars.
  painter.setPen(kInk);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const double middle = BarMiddle(place, i);
    const QString label = FromUtf8(marks[i].Label);
    const double width = metrics.horizontalAdvance(label);
    if (place.Upright) {
      painter.save();
      painter.translate(middle + metrics.ascent() / 2 - 1, chart.bottom() + 2 + width);
      painter.rotate(-90);
      painter.drawText(QPointF(0, 0), label);
      painter.restore();
    } else {
      painter.drawText(QPointF(middle - width / 2, chart.bottom() + 2 + metrics.ascent()), label);
    }
  }
  painter.restore();
}

TSkyPieces SkyBarsPieces(const QRectF& area, const std::vector<TSkyMark>& marks, const QFont& font,
                         QPaintDevice& device) {
  const QFont face = FaceOn(font, &device);
  const QFontMetricsF metrics(face);
  const TBarsPlace place = BarsPlaceOf(area, marks, face);
  const QRectF& chart = place.Chart;
  const double barWidth = std::max(1.0, std::min(place.Slot * 0.7, metrics.height() * 2));
  TSkyPieces pieces;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const TSkyMark& mark = marks[i];
    const double middle = BarMiddle(place, i);
    const double height = std::clamp(mark.Bar, 0.0, 1.0) * chart.height();
    if (mark.State == TSkyState::NotTracked || height < 1) {
      // No signal: an empty box on the baseline.
      pieces.push_back({TSkyPiece::TKind::EmptyBar,
                        QRectF(middle - barWidth / 2, chart.bottom() - 3, barWidth, 3),
                        mark.State,
                        {},
                        0});
    } else {
      pieces.push_back({TSkyPiece::TKind::Bar,
                        QRectF(middle - barWidth / 2, chart.bottom() - height, barWidth, height),
                        mark.State,
                        {},
                        0});
    }
  }
  return pieces;
}

void DrawSkyBars(QPainter& painter, const QRectF& area, const std::vector<TSkyMark>& marks,
                 const QFont& font) {
  DrawSkyBarsBackground(painter, area, marks, font);
  DrawSkyPieces(painter, SkyBarsPieces(area, marks, font, *painter.device()), font);
}

void DrawSkyPieces(QPainter& painter, const TSkyPieces& pieces, const QFont& font,
                   const QRect& within) {
  painter.save();
  const QFont face = FaceOn(font, painter.device());
  painter.setFont(face);
  const qreal ratio = painter.device()->devicePixelRatioF();
  for (const TSkyPiece& piece : pieces) {
    if (within.isValid() && !within.intersects(InkedBy(piece))) continue;
    const TMarkInk ink = InkOf(piece.State);
    switch (piece.Kind) {
      case TSkyPiece::TKind::Dot:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(piece.Place.topLeft(), DotOf(piece.State, piece.Dot, ratio).Pixels);
        break;
      case TSkyPiece::TKind::Label:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(kInk);
        painter.drawStaticText(piece.Place.topLeft(), LabelOf(piece.Label, face));
        break;
      case TSkyPiece::TKind::EmptyBar:
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(ink.Edge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(piece.Place);
        break;
      case TSkyPiece::TKind::Bar:
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(piece.Place, ink.Fill);
        break;
    }
  }
  painter.restore();
}

QRegion ChangedPieces(const TSkyPieces& before, const TSkyPieces& after) {
  std::vector<QRect> changed;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool was = i < before.size();
    const bool is = i < after.size();
    if (was && is && before[i] == after[i]) continue;
    if (was) changed.push_back(InkedBy(before[i]));
    if (is) changed.push_back(InkedBy(after[i]));
  }
  // Each rectangle is drawn on its own, and each joined to a region costs
  // more the more it holds: past a few, one round them all.
  constexpr std::size_t kMostParts = 6;
  QRegion region;
  if (changed.size() > kMostParts) {
    QRect round;
    for (const QRect& rect : changed) round |= rect;
    return round;
  }
  for (const QRect& rect : changed) region += rect;
  return region;
}

namespace {

// Whether `a` and `b` have the same labels in the same order: all the
// bars' background depends on.
bool SameLabels(const std::vector<TSkyMark>& a, const std::vector<TSkyMark>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TSkyMark& x, const TSkyMark& y) { return x.Label == y.Label; });
}

}  // namespace

TSkyDrawing::TSkyDrawing(QWidget* parent, const TSkyLayers& layers)
    : QWidget(parent), layers_(layers) {
  // Each paint covers what it repaints with the background it keeps and
  // the marks: nothing beneath it needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TSkyDrawing::~TSkyDrawing() { KeptLabels().reset(); }

TSkyDrawing::TLaidFor TSkyDrawing::Now() const { return {size(), devicePixelRatioF(), font()}; }

void TSkyDrawing::SetMarks(const std::vector<TSkyMark>& marks) {
  if (marks == marks_) return;
  const bool sameLabels = SameLabels(marks, marks_);
  marks_ = marks;
  if (!sameLabels || laidFor_ != Now()) {
    // What the background shows changed, or where everything goes.
    laidFor_.reset();
    update();
    return;
  }
  TSkyPieces pieces = layers_.Marks(QRectF(rect()), marks_, font(), *this);
  const QRegion changed = ChangedPieces(pieces_, pieces);
  pieces_ = std::move(pieces);
  // A bar that grew, a dot that moved and the labels it pushed: those
  // pixels alone.
  if (!changed.isEmpty()) update(changed);
}

void TSkyDrawing::paintEvent(QPaintEvent* event) {
  const TLaidFor now = Now();
  if (laidFor_ != now) {
    const qreal ratio = now.Ratio;
    background_ = QPixmap(size() * ratio);
    background_.setDevicePixelRatio(ratio);
    background_.fill(palette().color(QPalette::Window));
    {
      QPainter painter(&background_);
      layers_.Background(painter, QRectF(rect()), marks_, font());
    }
    pieces_ = layers_.Marks(QRectF(rect()), marks_, font(), *this);
    laidFor_ = now;
    // Laid out anew: all of it shows anew.
    if (event->rect() != rect()) update();
  }
  const qreal ratio = now.Ratio;
  QPainter painter(this);
  // A rectangle at a time: clipped to one rectangle, the background is
  // copied and the bars filled as they are; clipped to several, the
  // raster goes line by line through its pool of drawing threads.
  for (const QRect& part : event->region()) {
    painter.setClipRect(part);
    painter.drawPixmap(part, background_,
                       QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    DrawSkyPieces(painter, pieces_, font(), part);
  }
}

QString CutToArea(const QString& text, const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
  const int room = std::max(1, height / std::max(1, metrics.lineSpacing()));
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the final line break
  const bool more = lines.size() > room;
  if (more) lines.resize(room);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (more && i == lines.size() - 1) {
      // Lines left out: the last one shown says so.
      line = metrics.elidedText(line + QStringLiteral("…"), Qt::ElideRight, width);
      if (!line.endsWith(QStringLiteral("…"))) line.append(QStringLiteral("…"));
    }
    lines[i] = metrics.elidedText(line, Qt::ElideRight, width);
  }
  return lines.join(QLatin1Char('\n'));
}

TSkyPanel::TSkyPanel(QWidget& form) {
  const QFont title = TitleFont();
  for (std::size_t row = 0; row < kSkyCaptions.size(); ++row) {
    const int number = static_cast<int>(row) + 1;
    auto* caption = new QLabel(FromUtf8(kSkyCaptions[row]), &form);
    caption->setObjectName(QStringLiteral("SkyCaption%1").arg(number));
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setFont(title);
    caption->setGeometry(PlaceOf(SkyCaptionRect(static_cast<int>(row))));
    DrawWithoutShaping(*caption);
    FitCaptionInLabel(*caption);

    auto* value = new QLabel(&form);
    value->setObjectName(QStringLiteral("SkyValue%1").arg(number));
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value->setGeometry(PlaceOf(SkyValueRect(static_cast<int>(row))));
    // Opaque, in the window's colour, so that a new value repaints itself
    // alone.
    value->setAutoFillBackground(true);
    caption->setBuddy(value);
    Captions[row] = caption;
    Values[row] = value;
  }

  Table = new QTableWidget(0, static_cast<int>(kSkyColumns.size()), &form);
  Table->setObjectName(QStringLiteral("SkyTable"));
  Table->setGeometry(PlaceOf(kSkyTableRect));
  QStringList headers;
  for (const std::string_view column : kSkyColumns) headers << FromUtf8(column);
  Table->setHorizontalHeaderLabels(headers);
  Table->setAccessibleName(FromUtf8(kSkyTableName));
  Table->verticalHeader()->hide();  // row numbers say nothing
  Table->verticalHeader()->setDefaultSectionSize(QFontMetrics(form.font()).height() + 4);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Table->horizontalHeader()->setHighlightSections(false);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setWordWrap(false);
  Table->setCornerButtonEnabled(false);
  Table->setItemDelegate(new TSkyCells(Table));

  Plot = new TSkyDrawing(&form, {DrawSkyPlotBackground, SkyPlotPieces});
  Plot->setObjectName(QStringLiteral("SkyPlot"));
  Plot->setGeometry(PlaceOf(kSkyPlotRect));
  Bars = new TSkyDrawing(&form, {DrawSkyBarsBackground, SkyBarsPieces});
  Bars->setObjectName(QStringLiteral("SkyBars"));
  Bars->setGeometry(PlaceOf(kSkyBarsRect));
}

void TSkyPanel::Show(const TSkyView& view) {
  if (view == shown_) return;
  for (std::size_t row = 0; row < Values.size(); ++row) {
    if (view.Values[row] == shown_.Values[row]) continue;
    const QString before = Values[row]->text();
    Values[row]->setText(FromUtf8(view.Values[row]));
    ReportReadingChanged(*Values[row], before);
  }
  if (view.Rows != shown_.Rows) ShowRows(view.Rows);
  Plot->SetMarks(view.Marks);
  Bars->SetMarks(view.Marks);
  shown_ = view;
}

void TSkyPanel::ShowRows(const std::vector<TSkyRow>& rows) {
  const std::size_t before = shown_.Rows.size();
  if (rows.size() != before) Table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < kSkyColumns.size(); ++column) {
      const std::string& text = rows[row].Cells[column];
      if (row < before && shown_.Rows[row].Cells[column] == text) continue;
      const int r = static_cast<int>(row);
      const int c = static_cast<int>(column);
      if (QTableWidgetItem* item = Table->item(r, c)) {
        item->setText(FromUtf8(text));
        continue;
      }
      auto* item = new QTableWidgetItem(FromUtf8(text));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (Centred(column)) item->setTextAlignment(Qt::AlignCenter);
      Table->setItem(r, c, item);
    }
  }
}
