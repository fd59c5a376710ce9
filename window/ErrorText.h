#pragma once

// The words of the program's error boxes, the same on every platform: the
// error display's full stop and title, and the last-resort report's text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The message as a box shows it: a full stop is appended when the message is
// not empty and its last byte sorts after '.', so "x" gets one and "x.",
// "x)" and "x!" do not.
std::string WithFullStop(std::string message);

// The application's title from the name of the program's file, without its
// folder: cut at its first '.', the first character as it is and the rest
// in lower case, by `lower`, the platform's lower case of a text
// ("SatWatcher.bin" gives "Satwatcher", "GPS.Viewer.EXE" gives "Gps").
std::u16string ApplicationTitle(std::u16string_view fileName,
                                const std::function<std::u16string(std::u16string_view)>& lower);

// The last-resort report for a failure while the main window is being made:
// "Exception <kind> in module <module> at <offset>.\r\n<message><stop>\r\n",
// the offset of the throw from the module's start as hexadecimal digits of a
// pointer's width, and a full stop when the message is not empty and does not
// end in one. All texts UTF-8.
std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uintptr_t offset, std::string_view message);
