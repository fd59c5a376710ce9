#pragma once

// What the serial control tells the user when a device fails it: why it could
// not be opened (down to the group that would give access), why it turned the
// line settings down, why it stopped working while open, and why what is now
// behind its name is not opened in its place. The texts name the device (as
// the user reads its name) and, where it helps, what to do about it; the
// control puts the port in front.

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <string>

struct TDeviceIdentity;
struct TLineCheck;

// Why `device` at `location`, the device of port `port`, could not be opened,
// from the error Qt Serial Port gave, its text for it, and the system's error
// code the open left.
std::string DescribeOpenFailure(QSerialPort::SerialPortError error, const QString& errorText,
                                int systemError, const QByteArray& location,
                                const std::string& device, std::int16_t port);

// Why `device`, the device of port `port`, has no name Qt Serial Port can be
// handed (see NameToOpenBy): `error` is why its name leads nowhere, or 0 when
// the name is not text.
std::string DescribeNoNameToOpen(int error, const std::string& device, std::int16_t port);

// Why the device of `port` turned line settings down. Qt reports a setting
// the driver refuses with no error or an unhelpful "Invalid argument".
std::string DescribeRefusal(const QSerialPort& port);

// Why the device stopped working while open, from what its line said then.
std::string DescribeLoss(const TLineCheck& line);

// Why `device`, a pseudo-terminal whose other end closed, is not opened again,
// and what to do instead.
std::string DescribeClosedPseudoTerminal(const std::string& device, std::int16_t port);

// Why the device behind `link` is not opened: the link still points at
// `target`, a pseudo-terminal whose other end closed.
std::string DescribeStaleLink(const std::string& link, const QByteArray& target);

// Why `device` is not opened: it is now `now`, not the receiver's adapter.
std::string DescribeOtherDevice(const std::string& device, const TDeviceIdentity& now,
                                const TDeviceIdentity& receiver);
