#pragma once

#include <string_view>

#include "Line.h"

// Sleeps until the next whole second of the system clock, the clock the
// sentences carry; false when a stop signal came first.
bool SleepUntilNextWholeSecond();

// Sends `bytes` at once, or with `lineRate` one character every 1/60 s, as a
// 600 baud wire carries them. False when a device of our own stopped working.
bool SendPaced(TLine& line, std::string_view bytes, bool lineRate);
