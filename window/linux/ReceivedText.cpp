#include "ReceivedText.h"

#include <langinfo.h>

#include <QStringDecoder>

namespace {

// A read can start anywhere in the stream, so bytes that look like a byte
// order mark are text like any other and are kept.
constexpr QStringDecoder::Flags kFlags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

// The C library's name for the plain ASCII of the C locale.
constexpr char kCLocaleCodeset[] = "ANSI_X3.4-1968";

// A decoder for the locale's codeset (QApplication has set the locale from
// the environment); Qt decodes codesets other than UTF-8 and Latin-1 through
// ICU. UTF-8 in the C locale, or when Qt knows no decoder for the codeset.
QStringDecoder LocaleDecoder() {
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset != nullptr && *codeset != '\0' && qstrcmp(codeset, kCLocaleCodeset) != 0) {
    QStringDecoder decoder(codeset, kFlags);
    if (decoder.isValid()) return decoder;
  }
  return QStringDecoder(QStringDecoder::Utf8, kFlags);
}

}  // namespace

QString ReceivedText(std::string_view bytes) {
  QStringDecoder decoder = LocaleDecoder();
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text;
  if (qstrcmp(decoder.name(), "UTF-8") == 0) {
    text = decoder.decode(view);
  } else {
    // Qt's ICU decoders drop a character cut off at the end of their input
    // without a trace; a line feed after it makes it show as U+FFFD, as the
    // UTF-8 decoder shows it. That line feed is taken off again.
    text = decoder.decode(view.toByteArray() + '\n');
    text.chop(1);
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
