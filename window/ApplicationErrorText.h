#pragma once

// The words of the last-resort report, for a failure while the main window is
// being made, the same on every platform.

#include <cstdint>
#include <string>
#include <string_view>

// The last-resort box's title.
inline constexpr std::string_view kApplicationErrorTitle = "Application Error";

// "Exception <kind> in module <module> at <offset>.\r\n<message><stop>\r\n":
// the offset of the throw from the module's start as hexadecimal digits of a
// pointer's width, and a full stop when the message is not empty and does not
// end in one. All texts UTF-8.
std::string ApplicationErrorText(std::string_view kind, std::string_view module,
                                 std::uintptr_t offset, std::string_view message);
