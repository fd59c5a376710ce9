// ParseSettings on any text. Either it returns settings the serial port can
// take, whose normal form reads back to the same settings, or it throws
// EOleException whose message says what is invalid; nothing else may leave
// it.
//
// The input is taken as UTF-8 and, when its length allows, also as UTF-16,
// which reaches texts UTF-8 cannot carry (lone surrogates).

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "LineSettings.h"
#include "OleException.h"

namespace {

[[noreturn]] void Fail(const char* what, const QString& text) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, text.toUtf8().constData());
  std::abort();
}

bool IsKnownRate(qint32 baud) {
  constexpr std::array<qint32, 12> kRates{110,  300,   600,   1200,  2400,   4800,
                                          9600, 19200, 38400, 57600, 115200, 230400};
  return std::find(kRates.begin(), kRates.end(), baud) != kRates.end();
}

bool IsParity(QSerialPort::Parity parity) {
  switch (parity) {
    case QSerialPort::NoParity:
    case QSerialPort::EvenParity:
    case QSerialPort::OddParity:
    case QSerialPort::MarkParity:
    case QSerialPort::SpaceParity:
      return true;
    default:
      return false;
  }
}

bool CanFrame(const TLineSettings& s) {
  if (s.DataBits < QSerialPort::Data5 || s.DataBits > QSerialPort::Data8) return false;
#ifdef Q_OS_WIN
  if (s.StopBits == QSerialPort::OneAndHalfStop) return s.DataBits == QSerialPort::Data5;
#endif
  return s.StopBits == QSerialPort::OneStop || s.StopBits == QSerialPort::TwoStop;
}

// The normal form: the four values, plain ASCII, no blanks.
bool IsNormalForm(const TLineSettings& s) {
  const QStringList fields = s.Text.split(QLatin1Char(','));
  if (fields.size() != 4) return false;
  for (QChar c : s.Text) {
    if (c.unicode() <= u' ' || c.unicode() >= 0x7f) return false;
  }
  return fields[0] == QString::number(s.Baud) && fields[2] == QString::number(s.DataBits);
}

void Check(const QString& text) {
  TLineSettings s;
  try {
    s = ParseSettings(text);
  } catch (const EOleException& e) {
    // Every refusal names what is invalid. (A NUL in the text ends what()
    // early, so only the start of the message is looked at.)
    if (std::string_view(e.what()).substr(0, 8) != "Invalid ") {
      Fail("refused without saying what is invalid", text);
    }
    return;
  } catch (...) {
    Fail("threw something other than EOleException", text);
  }
  if (!IsKnownRate(s.Baud)) Fail("took an unknown baud rate", text);
  if (!IsParity(s.Parity)) Fail("took an unknown parity", text);
  if (!CanFrame(s)) Fail("took data and stop bits the port cannot frame", text);
  if (!IsNormalForm(s)) Fail("settings text not in normal form", text);
  try {
    if (!(ParseSettings(s.Text) == s)) Fail("normal form reads back differently", text);
  } catch (...) {
    Fail("normal form refused", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  Check(QString::fromUtf8(bytes, static_cast<qsizetype>(size)));
  if (size % 2 == 0) {
    Check(QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                             static_cast<qsizetype>(size / 2)));
  }
  return 0;
}
