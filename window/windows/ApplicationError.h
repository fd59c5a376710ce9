#pragma once

// The last-resort report, for a failure while the main window is being made,
// and the record of where the failure was thrown that it names.

#include <exception>
#include <string>

// Where the last exception thrown on this thread was thrown, by the program
// or by any library it loaded: the return address of its throw. Thrown on
// from a handler (`throw;`, std::rethrow_exception), an exception stays where
// it was first thrown. Null when nothing was thrown yet, or when the stack
// of the throw did not read.
const void* LastThrowSite() noexcept;

// The last-resort text (UTF-8) for a failure while the window is being made:
// the failure's class name, the file name of the module (the program or a
// library) that holds `throwSite`, the throw's offset from that module's
// start, and the message with its full stop.
std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite);

// Shows that text in a box of its own, owned by no window and modal to the
// program: "Application Error", the stop icon and OK.
void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept;
