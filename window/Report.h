#pragma once

// What a failure says, and the error display's rule of one report at a time,
// the same on every platform; the box itself is the platform's.

#include <exception>
#include <functional>
#include <string>

// The message of a failure: what() for a standard exception, else its class
// name.
std::string ExceptionMessage(const std::exception_ptr& failure);

// The failure's class name, demangled ("EOleException", "std::bad_alloc").
std::string ExceptionClassName(const std::exception_ptr& failure);

// A failure's message as a box shows it, with its full stop. A date and time
// that does not read is made of received bytes, shown in the received text's
// encoding as the controls show them; every other message is the program's
// own text (UTF-8).
struct TReport {
  std::string Text;
  bool Received = false;
};

// The application's error display: hands `show` the failure's report and
// returns once `show` returns, when the box is dismissed. A failure while a
// report is open is dropped, not stacked or queued: ticks go on under the
// modal box, and a port that keeps failing would pile up boxes. A failure
// that must reach the user (a lost receiver) is told when it is shown, and
// its source raises it again until it has been.
void ShowReport(const std::exception_ptr& failure,
                const std::function<void(const TReport& report)>& show) noexcept;

bool IsErrorDisplayOpen() noexcept;
