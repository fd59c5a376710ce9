#pragma once

#include <functional>

// How long a test or a benchmark waits for something that is bound to
// happen: a bound for a hung step, never a speed check.
inline constexpr int kPumpBoundMs = 60000;

// Runs the event loop until `done` holds or `boundMs` has passed; returns
// whether `done` held. No test relies on how long anything takes, only on it
// happening eventually.
bool PumpUntil(const std::function<bool()>& done, int boundMs = kPumpBoundMs);
