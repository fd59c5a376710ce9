#pragma once

// What the serial control tells the user when a device fails it: why it could
// not be opened (down to the group that would give access), why it turned the
// line settings down, why it stopped working while open, and why what is now
// behind its name is not opened in its place. The texts name the device (as
// the user reads its name) and, where it helps, what to do about it; the
// control puts the port in front.

#include <string>

struct TDeviceIdentity;

// The system's words for an error code, without a full stop at the end.
std::string SystemText(int error);

// Why `device`, found at `location`, could not be opened, from the error code
// the open gave. Not for a device that is missing: the control words that.
std::string DescribeOpenFailure(int error, const std::string& location, const std::string& device);

// Why `device`, of file mode `mode` (stat's st_mode), is not read: it is
// no serial device but a file, a folder, a pipe, or a device of another
// kind (/dev/null).
std::string DescribeNotSerial(const std::string& device, unsigned mode);

// Why `device` is not opened: another program holds it.
std::string DescribeInUse(const std::string& device);

// Why the device turned line settings down: `error` is what the system said,
// or 0 when it took them without putting them on the line.
std::string DescribeRefusal(int error);

// Why the line went away, from what its read found: a hang-up (`hungUp`), or
// the error code the read gave.
std::string DescribeLoss(bool hungUp, int error);

// Why `device`, a pseudo-terminal whose other end closed, is not opened again,
// and what to do instead.
std::string DescribeClosedPseudoTerminal(const std::string& device);

// Why the device behind `link` is not opened: the link still points at
// `target`, a pseudo-terminal whose other end closed.
std::string DescribeStaleLink(const std::string& link, const std::string& target);

// Why `device` is not opened: it is now `now`, not the receiver's adapter.
std::string DescribeOtherDevice(const std::string& device, const TDeviceIdentity& now,
                                const TDeviceIdentity& receiver);
