#include "LineSettings.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "OleException.h"

namespace {

// Rates every serial driver knows by name on both Linux and Windows.
constexpr std::array<qint32, 12> kBaudRates{110,  300,   600,   1200,  2400,   4800,
                                            9600, 19200, 38400, 57600, 115200, 230400};

QString BaudRateList() {
  QStringList rates;
  for (qint32 rate : kBaudRates) rates << QString::number(rate);
  return rates.join(QStringLiteral(", "));
}

}  // namespace

TLineSettings ParseSettings(const QString& text) {
  const QStringList fields = text.split(QLatin1Char(','));
  const QString quoted = QStringLiteral("\"%1\"").arg(text);
  if (fields.size() != 4) {
    ThrowOleException(
        QStringLiteral("Invalid Settings %1: give the baud rate, parity, data bits and stop bits "
                       "separated by commas, as in \"600,n,8,1\"")
            .arg(quoted));
  }
  TLineSettings s;

  bool ok = false;
  const QString baudText = fields[0].trimmed();
  const qint32 baud = baudText.toInt(&ok);
  if (!ok || std::find(kBaudRates.begin(), kBaudRates.end(), baud) == kBaudRates.end()) {
    ThrowOleException(QStringLiteral("Invalid baud rate \"%1\" in Settings %2: use one of %3")
                          .arg(baudText, quoted, BaudRateList()));
  }
  s.Baud = baud;

  const QString parityText = fields[1].trimmed().toLower();
  if (parityText == QLatin1String("n")) {
    s.Parity = QSerialPort::NoParity;
  } else if (parityText == QLatin1String("e")) {
    s.Parity = QSerialPort::EvenParity;
  } else if (parityText == QLatin1String("o")) {
    s.Parity = QSerialPort::OddParity;
  } else if (parityText == QLatin1String("m")) {
    s.Parity = QSerialPort::MarkParity;
  } else if (parityText == QLatin1String("s")) {
    s.Parity = QSerialPort::SpaceParity;
  } else {
    ThrowOleException(
        QStringLiteral("Invalid parity \"%1\" in Settings %2: use n (none), e (even), o (odd), "
                       "m (mark) or s (space)")
            .arg(fields[1].trimmed(), quoted));
  }

  const QString dataText = fields[2].trimmed();
  const int dataBits = dataText.toInt(&ok);
  if (!ok || dataBits < 5 || dataBits > 8) {
    ThrowOleException(QStringLiteral("Invalid data bits \"%1\" in Settings %2: use 5, 6, 7 or 8")
                          .arg(dataText, quoted));
  }
  s.DataBits = static_cast<QSerialPort::DataBits>(dataBits);

  const QString stopText = fields[3].trimmed();
  if (stopText == QLatin1String("1")) {
    s.StopBits = QSerialPort::OneStop;
  } else if (stopText == QLatin1String("2")) {
    s.StopBits = QSerialPort::TwoStop;
  } else if (stopText == QLatin1String("1.5")) {
#ifdef Q_OS_WIN
    // The UART only frames 1.5 stop bits around 5-bit characters.
    if (dataBits != 5) {
      ThrowOleException(
          QStringLiteral("Invalid Settings %1: 1.5 stop bits go only with 5 data bits")
              .arg(quoted));
    }
    s.StopBits = QSerialPort::OneAndHalfStop;
#else
    // POSIX terminals have no way to ask for 1.5 stop bits; refusing here
    // says so where the value is given instead of at a later open.
    ThrowOleException(
        QStringLiteral("Invalid stop bits \"1.5\" in Settings %1: serial ports on this system "
                       "support only 1 or 2 stop bits")
            .arg(quoted));
#endif
  } else {
    ThrowOleException(QStringLiteral("Invalid stop bits \"%1\" in Settings %2: use 1, 1.5 or 2")
                          .arg(stopText, quoted));
  }

  s.Text = QStringLiteral("%1,%2,%3,%4").arg(baud).arg(parityText).arg(dataBits).arg(stopText);
  return s;
}
