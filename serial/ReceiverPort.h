#pragma once

// What the program asks of its serial control: one fixed set-up when the
// window is made, and one read at every poll.

#include <string>

class TSerialControl;

// The fixed set-up the window runs once: port 4, "600,n,8,1", a 1024-character
// buffer, opened, emptied, threshold 512, whole-buffer reads. A failure ends it
// at the failing step.
void SetUpPort(TSerialControl& comm);

// One poll's read: everything buffered, as bytes, cut at the first NUL (what
// follows it is gone with the read).
std::string ReadReceivedText(TSerialControl& comm);
