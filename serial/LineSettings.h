#pragma once

#include <QSerialPort>
#include <QString>

// The line settings of the serial control's Settings property.
struct TLineSettings {
  qint32 Baud = 9600;
  QSerialPort::Parity Parity = QSerialPort::NoParity;
  QSerialPort::DataBits DataBits = QSerialPort::Data8;
  QSerialPort::StopBits StopBits = QSerialPort::OneStop;
  // The settings as text in normal form ("600,n,8,1"), as Settings reads back.
  QString Text = QStringLiteral("9600,n,8,1");

  bool operator==(const TLineSettings&) const = default;
};

// Parses Settings text: baud rate, parity (n, e, o, m or s, either case),
// data bits (5 to 8) and stop bits (1, 1.5 or 2), separated by commas, with
// blanks allowed around each field. Throws EOleException with a message for
// the user when the text is not valid or the system cannot frame it.
TLineSettings ParseSettings(const QString& text);
