#pragma once

#include <cstddef>
#include <string_view>

#include "DisplayUpdate.h"
#include "LineJoiner.h"

// The reading for any receiver: whole checksummed GGA and RMC sentences from
// any talker, in any order, lines joined across reads. One per line, kept from
// read to read.
//
// Every usable sentence of a read is applied in order, so each reading ends
// at its latest value. Error is never set: a date or time that does not read
// leaves the local time as it was. Remainder holds what of this read was not
// used, without NUL bytes; a used sentence's line end counts as used, so
// Label3 does not fill with blank lines.
class TSentenceReader {
 public:
  TDisplayUpdate Read(std::string_view received);

  // The bytes held for a line waiting for its end; never over kMaxSentence.
  [[nodiscard]] std::size_t Carried() const { return lines_.Carried(); }

 private:
  TLineJoiner lines_;
};

// What the window shows after `update`: each of its present fields written
// over `shown`.
void ShowUpdate(TDisplayUpdate& shown, const TDisplayUpdate& update);
