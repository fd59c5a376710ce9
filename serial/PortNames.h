#pragma once

// Which device a serial port number stands for, and what the control says
// when that device fails it: the device named on the command line or in the
// environment variable SATWATCHER_COM<n>, else the system's own name for
// port n (the device's PortName).

#include <cstdint>
#include <optional>
#include <string>

class EDeviceFailure;

// The device a port stands for, as the bytes the user gave, and who named
// it ("SATWATCHER_COM4", "--port"); empty for the system's own name.
struct TPortDevice {
  std::string Name;
  std::string NamedBy;
};

// "SATWATCHER_COM4" for port 4.
std::string PortVariable(std::int16_t port);

// The device SATWATCHER_COM<port> names; nothing when it is unset or empty.
std::optional<std::string> NamedDevice(std::int16_t port);

// Why `device`, standing for port `port`, did not open, from the device's
// words. A device that is not there is worded here, where it is known who
// named it. The system's own name often has no receiver behind it, or none
// at all: any failure of it says how to name the receiver's device instead,
// after the example `exampleName`. A line of advice after the device's
// words (a line break, then the advice) ends the text. No question mark: the error display would
// put a full stop after it.
std::string OpenFailureText(const EDeviceFailure& failure, const TPortDevice& device,
                            std::int16_t port, const std::string& exampleName);
