// For the received-text test, which runs it under locales of its own: prints
// the codeset of the locale it runs in; in hexadecimal, the UTF-8 of the text
// the window shows for the bytes given in hexadecimal; and the same of the
// error display's text for a date and time made of those bytes that does not
// read; a line each.

#include <langinfo.h>

#include <QCoreApplication>
#include <cstdio>
#include <string_view>

#include "ErrorDisplay.h"
#include "LocalTimeStamp.h"
#include "ReceivedText.h"

int main(int argc, char* argv[]) {
  // Sets the locale from the environment, as the program's application does.
  const QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: received-text-probe HEX-BYTES\n");
    return 2;
  }
  const QByteArray bytes = QByteArray::fromHex(argv[1]);
  const QString text =
      ReceivedText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  QString box;
  ShowReport(std::make_exception_ptr(
                 EConvertError("'" + bytes.toStdString() + "' is not a valid date and time")),
             [&](const TReport& report) { box = BoxText(report); });
  std::printf("%s\n%s\n%s\n", ::nl_langinfo(CODESET), text.toUtf8().toHex().constData(),
              box.toUtf8().toHex().constData());
  return 0;
}
