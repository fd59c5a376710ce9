#pragma once

// The receiver's device as the user named it, taken as the bytes they gave:
// where the system finds it, and its name as the user reads it.

#include <string>

// Where the system finds the device named `name`: the name itself when it
// starts with "/", "./" or "../", else the name under /dev ("ttyUSB0" is
// /dev/ttyUSB0).
std::string SystemLocation(const std::string& name);

// A name as text for the user: its bytes as UTF-8, each byte that is not part
// of a well-formed character shown as U+FFFD.
std::string NameAsText(const std::string& name);
