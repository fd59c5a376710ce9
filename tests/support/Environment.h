#pragma once

// How a test names the receiver's device to the program: the environment
// variable that names a port's device (TScopedVariable), and a stable name
// for a device that comes and goes.

#include <string>

#include "ScopedVariable.h"

// Points `link` at `target`, replacing what it pointed at in one step, as a
// device manager's stable name for a receiver does when it is plugged in.
// False when it could not.
bool PointLink(const std::string& link, const std::string& target);
