#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "DisplayUpdate.h"
#include "LineJoiner.h"
#include "SkyReader.h"

// The reading for any receiver: whole checksummed GGA, RMC, GSV and GSA
// sentences from any talker, in any order, lines joined across reads. One per
// line, kept from read to read.
//
// Every usable sentence of a read is applied in order, so each reading ends
// at its latest value. From the first whole GSV group on, every read's
// update holds the whole sky in view (InView). Error is never set: a date or time that does not
// read leaves the local time as it was. Remainder holds what of this read was not used, without NUL
// bytes; a used sentence's line end counts as used, so Label3 does not fill with blank lines.
class TSentenceReader {
 public:
  TDisplayUpdate Read(std::string_view received);

  // The bytes held for a line waiting for its end; never over kMaxSentence.
  [[nodiscard]] std::size_t Carried() const { return lines_.Carried(); }

 private:
  // Applies one line's sentence; false when it is not used.
  bool Apply(const TNmeaSentence& sentence, TDisplayUpdate& update, std::optional<TSystem> before);
  bool ReadGga(const TNmeaSentence& sentence, TDisplayUpdate& update);
  bool ReadGsa(const TNmeaSentence& sentence, TDisplayUpdate& update,
               std::optional<TSystem> before);

  TLineJoiner lines_;
  TSkyReader sky_;
  long reads_ = 0;      // this read's 1-based number
  bool fixed_ = false;  // a fixed GGA has been used
  // The key of the used GSA the last line held; none when it held other.
  std::optional<TSystem> lastGsa_;
};

// What the window shows after `update`: each of its present fields written
// over `shown`.
void ShowUpdate(TDisplayUpdate& shown, const TDisplayUpdate& update);
