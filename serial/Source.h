#pragma once

// The device the serial control reads for the source the command line
// chose: this platform's serial port, a capture (ReplayDevice.h), or gpsd,
// a TCP server or a UDP port through this platform's sockets. Defined per
// platform (linux/, windows/), where the devices are.

#include <memory>

#include "Clock.h"
#include "SerialDevice.h"
#include "SourceChoice.h"

std::unique_ptr<TSerialDevice> MakeSource(const TSourceChoice& choice,
                                          const std::shared_ptr<TClock>& clock = SystemClock());
