#pragma once

// Which device a serial port number stands for: the device named in the
// environment variable SATWATCHER_COM<n>, when it is set and not empty, else
// this platform's own name for port n.

#include <cstdint>
#include <string>

// "SATWATCHER_COM4" for port 4.
std::string PortVariable(std::int16_t port);

// This platform's name for serial port `port` ("/dev/ttyS3", "COM4" for
// port 4); defined per platform.
std::string PlatformPortName(std::int16_t port);

// The device of port `port`, as the bytes the user gave.
std::string DeviceOfPort(std::int16_t port);
