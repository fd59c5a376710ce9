#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line a read completed: where its bytes lie in that read, and the text a
// sentence is read from.
struct TJoinedLine {
  // The line from its last '$', without its line end, joined with what
  // earlier reads held of it; empty when the line holds no '$', holds a NUL
  // after it, or runs on from it for more than kMaxSentence bytes.
  std::string_view Sentence;
  std::size_t Begin = 0;   // the line's first byte in this read; 0 when it began earlier
  std::size_t Dollar = 0;  // where Sentence begins in this read: Begin when earlier, End when empty
  std::size_t End = 0;     // just after its line feed
};

// A line's text from its last '$' to its line feed, longer than this, is no
// sentence: NMEA 0183 allows 82 bytes with the line end, and this leaves room
// for receivers' own longer ones. So no more than this is carried across reads.
inline constexpr std::size_t kMaxSentence = 256;

// Joins reads into lines, as far as a sentence can be read from them: what a
// read leaves after its last line feed waits for the next one.
class TLineJoiner {
 public:
  TLineJoiner() { carried_.reserve(kMaxSentence); }

  // Hands each line `read` completes to `take` as a TJoinedLine, in order, and
  // carries what follows the last line feed. Returns where that begins.
  template <class Take>
  std::size_t Join(std::string_view read, Take&& take) {
    std::size_t begin = 0;
    for (std::size_t lineFeed = 0; (lineFeed = read.find('\n', begin)) != std::string_view::npos;
         begin = lineFeed + 1) {
      take(Complete(read, begin, lineFeed));
      carried_.clear();
    }
    Carry(read.substr(begin));
    return begin;
  }

  // Drops the line waiting for its end.
  void Forget();

  // The bytes held for the line waiting for its end; never over kMaxSentence.
  [[nodiscard]] std::size_t Carried() const { return carried_.size(); }

 private:
  TJoinedLine Complete(std::string_view read, std::size_t begin, std::size_t lineFeed);
  void Carry(std::string_view rest);

  std::string carried_;  // the waiting line from its last '$'; empty when none
};
