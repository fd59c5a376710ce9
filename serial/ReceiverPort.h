#pragma once

// What the program asks of its serial control: one set-up when the window is
// made, and one read at every poll.

#include <cstdint>
#include <string>

class TSerialControl;

// The set-up the window runs once: port 4, "<baud>,n,8,1", a 1024-character
// buffer, opened, emptied, threshold 512, whole-buffer reads. A failure ends
// it at the failing step.
void SetUpPort(TSerialControl& comm, std::int32_t baud = 600);

// The set-up for receivers of any kind: the same, with a buffer that holds
// two seconds of the fastest line, which the control reads on its own
// thread, at `baud`, or, when it is 0, at the speed it finds itself.
void SetUpAnyReceiverPort(TSerialControl& comm, std::int32_t baud);

// One poll's read: everything buffered, as bytes, cut at the first NUL (what
// follows it is gone with the read).
std::string ReadReceivedText(TSerialControl& comm);
