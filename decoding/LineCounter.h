#pragma once

#include <cstddef>
#include <string_view>

#include "LineJoiner.h"

// What a stream of reads off the line holds, for telling a line read at its
// own speed from one read at another.
struct TLineTally {
  std::size_t Bytes = 0;      // bytes taken
  std::size_t Sentences = 0;  // whole checksummed sentences of any kind completed
  // Bytes NMEA 0183 text never holds: controls other than CR and LF, DEL, and
  // bytes above 0x7F.
  std::size_t Foreign = 0;
};

// Sentences are counted as TNmeaSentence reads them, on lines joined across
// reads as TLineJoiner joins them.
class TLineCounter {
 public:
  TLineTally Take(std::string_view bytes);  // what these bytes add, lines joined with earlier reads
  void Forget();                            // drops the carried line (the line's speed changed)

 private:
  TLineJoiner lines_;
};
