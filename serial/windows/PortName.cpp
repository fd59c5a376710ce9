#include "PortNames.h"

// Windows names its serial ports by number.
std::string PlatformPortName(std::int16_t port) { return "COM" + std::to_string(port); }
