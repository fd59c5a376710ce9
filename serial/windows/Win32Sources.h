#pragma once

// The Windows program's device for each source the command line can name:
// the communications port, or a receiver on the network through Winsock.

#include <memory>

#include "SerialDevice.h"
#include "SourceChoice.h"

// The device that reads `source` on Windows; null for a capture, which the
// core plays on every platform alike.
std::unique_ptr<TSerialDevice> MakeWin32Source(const TSourceChoice& source);
