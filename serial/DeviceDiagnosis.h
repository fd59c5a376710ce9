#pragma once

// What the serial control tells the user when a device fails it: why it could
// not be opened (down to the group that would give access), why it turned the
// line settings down, and why it stopped working while open. The texts name
// the device and, where it helps, what to do about it.

#include <QSerialPort>
#include <QString>
#include <cstdint>

// The environment variable that names the device of serial port `port`
// (SATWATCHER_COM4 for port 4).
QString PortVariable(std::int16_t port);

// Why `device`, the device of port `commPort`, could not be opened, from the
// error `port` was left with.
QString DescribeOpenFailure(const QSerialPort& port, const QString& device, std::int16_t commPort);

// Why the device of `port` turned line settings down. Qt reports a setting
// the driver refuses with no error or an unhelpful "Invalid argument".
QString DescribeRefusal(const QSerialPort& port);

// Why the device stopped working while open, from the error Qt reported and
// the port's text for it.
QString DescribeLoss(QSerialPort::SerialPortError error, const QString& errorText);
