/*
 * Tallies each read on its own, while the line joiner carries an unfinished line between calls.
 */
#include "LineCounter.h"

#include "NmeaSentence.h"

namespace {

bool IsForeign(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\r' && byte != '\n') || byte >= 0x7F;
}

}  // namespace

TLineTally TLineCounter::Take(std::string_view bytes) {
  TLineTally tally;
  tally.Bytes = bytes.size();
  for (const char c : bytes)
    if (IsForeign(c)) ++tally.Foreign;
  // A sentence split across reads counts in the read that brings its line feed.
  lines_.Join(bytes, [&tally](const TJoinedLine& line) {
    if (TNmeaSentence::Read(line.Sentence)) ++tally.Sentences;
  });
  return tally;
}

void TLineCounter::Forget() { lines_.Forget(); }
