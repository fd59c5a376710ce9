#include "FormPlaces.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

namespace {

// Every NAME="value" line of the file, the quotes taken off; comments and
// anything else are passed over. Read once: the file is written at build
// time.
const QHash<QString, QString>& Places() {
  static const QHash<QString, QString> places = [] {
    QHash<QString, QString> read;
    QFile file(QStringLiteral(SATWATCHER_FORM_PLACES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return read;
    while (!file.atEnd()) {
      const QString line = QString::fromUtf8(file.readLine()).trimmed();
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (line.startsWith(QLatin1Char('#')) || equals <= 0) continue;
      QString value = line.mid(equals + 1);
      if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
          value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
      }
      read.insert(line.left(equals), value);
    }
    return read;
  }();
  return places;
}

// The `count` whole numbers of `key`'s value; empty unless it holds exactly
// that many.
QList<int> Numbers(const QString& key, qsizetype count) {
  const QStringList words = Places().value(key).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() != count) return {};
  QList<int> numbers;
  for (const QString& word : words) {
    bool ok = false;
    numbers.append(word.toInt(&ok));
    if (!ok) return {};
  }
  return numbers;
}

}  // namespace

QRect FormPlace(const QString& name) {
  const QList<int> n = Numbers(name + QLatin1String("_PLACE"), 4);
  return n.isEmpty() ? QRect() : QRect(n[0], n[1], n[2], n[3]);
}

QPoint ButtonCentre(const QString& name) {
  const QList<int> n = Numbers(name + QLatin1String("_CENTRE"), 2);
  return n.isEmpty() ? QPoint() : QPoint(n[0], n[1]);
}
