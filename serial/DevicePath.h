#pragma once

// The receiver's device as the user named it, taken as the bytes they gave,
// and the name Qt Serial Port can open it by.

#include <QByteArray>
#include <QString>

// Where the system finds the device named `path`: the path itself when it
// starts with "/", "./" or "../", else the name under /dev, as Qt Serial Port
// takes port names ("ttyUSB0" is /dev/ttyUSB0).
QByteArray SystemLocation(const QByteArray& path);

// The bytes of the lock file's name Qt Serial Port takes for the device at
// `location` ("LCK.." and the location, less /dev/, with '/' as '_').
qsizetype LockFileNameBytes(const QByteArray& location);

// Why Qt Serial Port cannot open a device by the name at hand.
enum class TNameProblem {
  None,
  Missing,        // nothing is there (or a link to nothing)
  NotText,        // the name is not text in this system's encoding, and Qt
                  // Serial Port opens a device only by a name it holds as text
  TooLongToLock,  // the lock file's name would be longer than a file name
                  // may be
  Unreachable,    // the system cannot say where it leads (Error tells why)
};

struct TPortName {
  QString Name;  // what to give Qt Serial Port; empty when Problem says why
  TNameProblem Problem = TNameProblem::None;
  int Error = 0;  // for Unreachable: the system's error code
};

// The name to open the device at `location` by: that name when Qt Serial
// Port can take it, else the device's own path with every link resolved
// (a link with an unusual name to /dev/ttyUSB0 opens as /dev/ttyUSB0, locked
// and held for this program alone as any port is), else why neither will
// do.
TPortName PortNameFor(const QByteArray& location);
