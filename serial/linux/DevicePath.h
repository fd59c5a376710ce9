#pragma once

// The receiver's device as the user named it, taken as the bytes they gave,
// and the name Qt Serial Port is handed to open it by.

#include <QByteArray>
#include <QString>

// Where the system finds the device named `name`: the name itself when it
// starts with "/", "./" or "../", else the name under /dev, as Qt Serial Port
// takes port names ("ttyUSB0" is /dev/ttyUSB0).
QByteArray SystemLocation(const QByteArray& name);

// What Qt Serial Port is handed for the device at `location`. It holds a
// port's name as text and encodes it again to open the device, so it gets
// the device's own path, every link resolved (a link of any name to
// /dev/ttyUSB0 opens, and is locked, as /dev/ttyUSB0), else the location
// itself, whichever comes back as the same bytes.
struct TNameToOpen {
  QString Name;   // empty when there is none
  int Error = 0;  // then: why the location leads nowhere (errno), or 0 when
                  // neither name is text in this system's encoding
};

TNameToOpen NameToOpenBy(const QByteArray& location);
