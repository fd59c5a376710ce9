#include "SkyCells.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <cmath>

const QStaticText& TSkyCells::LaidOut(const QString& text, const QFont& font) const {
  if (font != font_ || laidOut_.size() >= kKept) {
    laidOut_.clear();
    font_ = font;
  }
  auto found = laidOut_.find(text);
  if (found == laidOut_.end()) {
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.prepare(QTransform(), font);
    found = laidOut_.insert(text, laidOut);
  }
  return *found;
}

void TSkyCells::paint(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const {
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QWidget* widget = cell.widget;
  QStyle* style = widget != nullptr ? widget->style() : nullptr;
  constexpr QStyle::State kLit =
      QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
  const bool plain = style != nullptr && !(cell.state & kLit) &&
                     cell.features == QStyleOptionViewItem::HasDisplay &&
                     cell.backgroundBrush.style() == Qt::NoBrush &&
                     cell.direction == Qt::LeftToRight && !cell.text.contains(QLatin1Char('\n'));
  if (!plain) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The text's place as the style finds it: inside the focus frame's
  // margins, aligned in the cell by the size of its one line.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
  const QStaticText& text = LaidOut(cell.text, cell.font);
  const QSizeF size = text.size();
  if (size.width() > room.width()) {  // cut to the width: the style elides it
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // As the style lays a cell's line out: the whole room wide, the text
  // placed in it by its alignment in 64ths of a pixel, and the line's
  // height placed in the room's by the vertical alignment.
  const Qt::Alignment alignment = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
  const int gap64 = room.width() * 64 - static_cast<int>(std::lround(size.width() * 64));
  int left64 = 0;
  if (alignment & Qt::AlignHCenter) left64 = gap64 / 2;
  if (alignment & Qt::AlignRight) left64 = gap64;
  const QRect line =
      QStyle::alignedRect(cell.direction, alignment & Qt::AlignVertical_Mask,
                          QSize(room.width(), static_cast<int>(std::lround(size.height()))), room);
  const QPointF place(room.x() + left64 / 64.0, line.top());
  QPalette::ColorGroup group =
      (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) group = QPalette::Inactive;
  painter->save();
  painter->setFont(cell.font);
  painter->setPen(cell.palette.color(group, QPalette::Text));
  painter->drawStaticText(place, text);
  painter->restore();
}
