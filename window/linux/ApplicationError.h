#pragma once

// The last-resort report, for a failure while the main window is being made,
// and the record of where the failure was thrown that it names.

#include <exception>
#include <string>

// Where the last exception thrown on this thread was thrown: the return
// address of its throw. Null when nothing was thrown yet.
const void* LastThrowSite() noexcept;

// The last-resort text for a failure while the window is being made (see
// ApplicationErrorText.h): the failure's class name, the name of the module holding
// `throwSite`, the address relative to that module's start, the message and
// its full stop.
std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite);

// Shows that text, as plain text, in a box of its own ("Application Error",
// stop icon, OK).
void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept;
