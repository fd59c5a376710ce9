#pragma once

// The receiver's device as the user named it, taken as the bytes they gave:
// where the system finds it, and its name as the user reads it.

#include <string>

// The user's home folder, as the shell finds it for "~": HOME, else the
// user's entry in the password database; empty when neither gives one.
std::string HomeFolder();

// Where the system finds the device named `name`: the name itself when it
// starts with "/", "./" or "../"; a leading "~" or "~/" the shell did not
// expand (as in "--port=~/gps") is `home`, unless that is empty; else the
// name under /dev ("ttyUSB0" is /dev/ttyUSB0).
std::string SystemLocation(const std::string& name, const std::string& home = HomeFolder());

// A name as text for the user: its bytes as UTF-8, each byte that is not part
// of a well-formed character shown as U+FFFD.
std::string NameAsText(const std::string& name);
