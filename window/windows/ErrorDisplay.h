#pragma once

// The application's error display, the one place where failures are shown,
// and the one way a handler of ours is called from a window procedure.

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "Report.h"

// The application's title, from the name of the program's file by the title
// rule ("satwatcher.exe" gives "satwatcher"), lower case as Windows has it.
std::wstring ApplicationTitle();

// The application's error display: a box owned by `owner`, which takes no
// input while it is open, with the failure's message and its full stop, the
// application's title, the stop icon and one OK button. Returns once the box
// is dismissed, or at once when a report is already open (see the rule in
// Report.h).
void ShowException(HWND owner, const std::exception_ptr& failure) noexcept;

// Calls one of our handlers from a window procedure. A failure is caught here
// and shown by the error display over `owner`, so no exception ever unwinds
// through the system's frames.
template <class Handler>
void Dispatch(HWND owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowException(owner, std::current_exception());
  }
}
