#pragma once

// What the serial control's failures say, as the tests read them.

#include <string>

#include "OleException.h"

class TSerialControl;

// The message of the EOleException that `action` throws, or "" if none.
template <typename F>
std::string FailureOf(F&& action) {
  try {
    action();
  } catch (const EOleException& e) {
    return e.what();
  }
  return "";
}

// Why another serial control cannot open `device` now, as a second program
// would be told; "" when it can (and then has it no longer). A line the
// program holds is refused.
std::string FailureToOpen(const std::string& device);

// Reads `comm` as the window's polls do, running the event loop, until a
// read fails; its message, or "" when none failed within the bound.
std::string ReadUntilFailure(TSerialControl& comm);
