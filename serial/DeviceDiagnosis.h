#pragma once

// What the serial control tells the user when a device fails it: why it could
// not be opened (down to the group that would give access), why it turned the
// line settings down, why it stopped working while open, and why what is now
// behind its name is not opened in its place. The texts name the device and,
// where it helps, what to do about it.

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <cstdint>

#include "DevicePath.h"

struct TDeviceIdentity;
struct TLineCheck;

// The environment variable that names the device of serial port `port`
// (SATWATCHER_COM4 for port 4).
QString PortVariable(std::int16_t port);

// Why `path` (as the user named it), the device of port `commPort`, could not
// be opened, from the error Qt Serial Port gave and its text for it.
QString DescribeOpenFailure(QSerialPort::SerialPortError error, const QString& errorText,
                            const QByteArray& path, std::int16_t commPort);

// Why `path`, the device of port `commPort`, has no name Qt Serial Port can
// open it by (see PortNameFor).
QString DescribeNameProblem(const TPortName& name, const QByteArray& path, std::int16_t commPort);

// Why the device of `port` turned line settings down. Qt reports a setting
// the driver refuses with no error or an unhelpful "Invalid argument".
QString DescribeRefusal(const QSerialPort& port);

// Why the device stopped working while open, from what its line said then.
QString DescribeLoss(const TLineCheck& line);

// Why `device`, a pseudo-terminal whose other end closed, is not opened again,
// and what to do instead.
QString DescribeClosedPseudoTerminal(const QString& device, std::int16_t commPort);

// Why the device behind `link` is not opened: the link still points at
// `target`, a pseudo-terminal whose other end closed.
QString DescribeStaleLink(const QString& link, const QByteArray& target);

// Why `device` is not opened: it is now `now`, not the receiver's adapter.
QString DescribeOtherDevice(const QString& device, const TDeviceIdentity& now,
                            const TDeviceIdentity& receiver);
