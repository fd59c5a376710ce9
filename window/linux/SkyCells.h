#pragma once

// The satellite table's cells, drawn as the style draws an item's text,
// from text laid out once. A receiver renews a satellite's signal every
// second, and the style lays out each cell it draws again: dozens of cells
// a tick, the table's whole cost. A cell the style would draw otherwise
// than as plain text in its place (selected, current under focus, cut to
// its width, with a mark or a colour of its own) is drawn by the style.

#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

class TSkyCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The texts kept laid out: the numbers a sky shows come to a few hundred.
  static constexpr qsizetype kKept = 1024;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  [[nodiscard]] const QStaticText& LaidOut(const QString& text, const QFont& font) const;

  mutable QHash<QString, QStaticText> laidOut_;
  mutable QFont font_;
};
