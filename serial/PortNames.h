#pragma once

// Which device a serial port number stands for: the device named in the
// environment variable SATWATCHER_COM<n>, when it is set and not empty, else
// the system's own name for port n (the device's PortName).

#include <cstdint>
#include <optional>
#include <string>

// "SATWATCHER_COM4" for port 4.
std::string PortVariable(std::int16_t port);

// The device SATWATCHER_COM<port> names, as the bytes the user gave; nothing
// when it is unset or empty.
std::optional<std::string> NamedDevice(std::int16_t port);
