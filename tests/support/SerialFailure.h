#pragma once

// The serial control on this system's terminal device, as the window makes
// it, and what its failures say, as the tests read them.

#include <string>

#include "OleException.h"
#include "SerialControl.h"

// The serial control reading through a terminal device of its own.
class TLineControl : public TSerialControl {
 public:
  TLineControl();
};

// The message of the EOleException that `action` throws, or "" if none.
// The test reads it as a user reads a report: a failure that asks whether
// it was seen is told it was.
template <typename F>
std::string FailureOf(F&& action) {
  try {
    action();
  } catch (const EOleException& e) {
    e.Shown();
    return e.what();
  }
  return "";
}

// Why another serial control cannot open `device` now, as a second program
// would be told; "" when it can (and then has it no longer). A line the
// program holds is refused.
std::string FailureToOpen(const std::string& device);

// Waits until no attempt to open a lost receiver again is under way, as the
// second between two ticks lets one end. False when one never ends.
bool Settled(const TSerialControl& comm);

// Reads `comm` as the window's polls do, until a read fails; its message, or
// "" when none failed within the bound.
std::string ReadUntilFailure(TSerialControl& comm);

// Reads `comm` once any attempt to open the receiver again has ended: its
// failure, or "" and the text read in `received` when one is given.
std::string SettledFailure(TSerialControl& comm, std::string* received = nullptr);
