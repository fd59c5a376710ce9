#include "OleException.h"

QString CleanFailureText(QString text) {
  qsizetype end = text.size();
  while (end > 0) {
    const QChar c = text[end - 1];
    if (c.unicode() > u' ' && c != QLatin1Char('.') && c.unicode() != 0x7f &&
        c.category() != QChar::Other_Control && !c.isSpace()) {
      break;
    }
    --end;
  }
  text.truncate(end);
  return text;
}

void ThrowOleException(const QString& message) {
  throw EOleException(CleanFailureText(message).toStdString());
}
