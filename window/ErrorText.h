#pragma once

// The words of the error display, the same on every platform: the full stop
// after a message and the box's title.

#include <functional>
#include <string>
#include <string_view>

// The message as a box shows it: a full stop is appended when the message is
// not empty and its last byte sorts after '.', so "x" gets one and "x.",
// "x)" and "x!" do not.
std::string WithFullStop(std::string message);

// The application's title from the program's file: its name without the
// folder ('/' on every platform, '\' too on Windows), cut at its first '.',
// the first character as it is and the rest in lower case, by `lower`, the
// platform's lower case of a text ("/usr/bin/SatWatcher.bin" gives
// "Satwatcher", "GPS.Viewer.EXE" gives "Gps").
std::u16string ApplicationTitle(std::u16string_view programFile,
                                const std::function<std::u16string(std::u16string_view)>& lower);
