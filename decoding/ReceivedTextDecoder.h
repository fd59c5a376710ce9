#pragma once

#include <string_view>

#include "DisplayUpdate.h"

// The three steps every field of the walk is made of. R is the working copy:
// a view into the received text, shortened from the front.

// The bytes before the first comma of R; the empty text when R has no comma.
std::string_view PeekField(std::string_view R);
// Drops everything up to and including the first comma; no comma, no change.
void CutField(std::string_view& R);
// Drops everything up to and including the first line feed; none, no change.
void CutLine(std::string_view& R);

// Decodes one poll's worth of received text: a GGA sentence on its first line,
// an RMC sentence on the line after. Never throws; a date that does not read
// comes back in Error, with what was decoded before it.
TDisplayUpdate DecodeReceivedText(std::string_view text);
