#include "ReceivedText.h"

#include <QStringDecoder>

QString ReceivedText(std::string_view bytes) {
  // A read can start anywhere in the stream, so bytes that look like a byte
  // order mark are text like any other and are kept.
  QStringDecoder decoder(QStringDecoder::System,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
