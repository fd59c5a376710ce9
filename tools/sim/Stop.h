#pragma once

// SIGINT and SIGTERM ask the simulator to stop: whatever waits (a sleep, a
// read of the log, a write to the line) gives up and the run ends cleanly.
// A reader that goes away (SIGPIPE, SIGHUP) does not end it.
void CatchStopSignals();

// Whether a stop signal has come.
bool StopAsked();
