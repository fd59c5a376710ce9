// One received text decoded as it comes: given in pieces of any size, it
// makes the very line the decoder and the JSON writer make of it whole, and
// a real receiver's capture is not held once its first two lines are in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ReceivedTextDecoder.h"
#include "StreamedText.h"
#include "UpdateJson.h"

namespace {

std::string WholeLine(const std::string& text) {
  return (text.empty() ? std::string("{}") : UpdateToJson(DecodeReceivedText(text))) + "\n";
}

// The line `text` makes in pieces of `size` bytes; `held` gets the bytes
// held once the last piece is in.
std::string InPieces(TStreamedText& streamed, const std::string& text, std::size_t size,
                     std::size_t* held = nullptr) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += size)
    streamed.Add(std::string_view{text}.substr(at, size), out);
  if (held != nullptr) *held = streamed.Held();
  streamed.Finish(out);
  return out;
}

constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 64, 4096, 1 << 20};

// Texts where the walk waits for a comma or a line feed at each of its steps,
// or decides a field from its first bytes.
const std::string kEdgeTexts[] = {
    "",
    "$GPGG",
    "$GPGGA",
    "$GPGGAx",
    "$GPGGA,",
    "$GPGGA,1,2,3,4,5,1",
    "$GPGGA,1,2,3,4,5,1,08",
    "$GPGGA,1,2,3,4,5,1,08,",
    "$GPGGA,1,2,3,4,5,1,08\n,",
    "$GPGGA,1,2,\n3,4,5,1,08,x\n$GPRMC",
    "\n$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524",
    "\n$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n",
    "\n$GPRMC,033000.00,V,,,,,,,120524,,,N*5B\r\n",
    "\n$GPRMC,033000.00,A",
    "\n$GPRMC,033000.00,Ab,",
    "\n$GPRMC,033000.00",
    "\n$GPRMCx",
    "x\n$GP",
    // The date does not read: the line ends with the error, without a Remainder.
    std::string("$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n") +
        "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,993024,,,A*5B\r\nmore,text\n",
    // Fields borrowed from the lines after a short one.
    std::string("$GPGGA,033000.00,2503.1,N\r\n$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0\r\n") +
        "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n",
};

TEST(StreamedText, EdgeTextsInAnyPiecesMakeTheWholeTextsLine) {
  TStreamedText streamed;  // one for all: each Finish makes it ready for the next text
  for (const std::string& text : kEdgeTexts) {
    for (const std::size_t size : kPieceSizes) {
      EXPECT_EQ(InPieces(streamed, text, size), WholeLine(text))
          << "text '" << text << "' in pieces of " << size;
    }
  }
}

// Texts put together from the walk's own words and delimiters, so that most
// of them stop the walk somewhere: drawn the same way, the same texts every run.
TEST(StreamedText, MadeUpTextsInAnyPiecesMakeTheWholeTextsLine) {
  const std::vector<std::string> words = {
      "$GPGGA", "$GPRMC", ",",  ",",    ",",  "\n",     "\r\n",      "A",
      "1",      "0",      "x",  "$GP",  "N",  "120524", "033000.00", "2503.1",
      "E",      "$GPGG",  "99", "3112", ",,", "235959", "\n$GPRMC,", "$GPGGA,"};
  std::mt19937 random(31);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
  std::uniform_int_distribution<int> length(0, 80);
  TStreamedText streamed;
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += words[pick(random)];
    const std::string whole = WholeLine(text);
    for (const std::size_t size : {std::size_t{1}, std::size_t{5}}) {
      ASSERT_EQ(InPieces(streamed, text, size), whole)
          << "text '" << text << "' in pieces of " << size;
    }
  }
}

std::vector<std::filesystem::path> Logs() {
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(SATWATCHER_CORPUS_DIR))
    if (entry.path().extension() == ".nmea") logs.push_back(entry.path());
  return logs;
}

TEST(StreamedText, RecordedLogsInAnyPiecesAreWrittenAsTheyCome) {
  const auto logs = Logs();
  ASSERT_FALSE(logs.empty());
  TStreamedText streamed;
  for (const auto& path : logs) {
    std::ifstream in(path, std::ios::binary);
    std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    for (const std::size_t size : kPieceSizes) {
      std::size_t held = 0;
      EXPECT_EQ(InPieces(streamed, log, size, &held), WholeLine(log))
          << path.filename() << " in pieces of " << size;
      EXPECT_EQ(held, 0U) << path.filename() << ": its Remainder is written, not kept";
    }
  }
}

TEST(StreamedText, TextWhoseWalkWaitsForACommaIsHeldUntilItEnds) {
  // A GGA line that stops before its satellites: a comma further on would
  // give them, so nothing can be written before the text ends.
  const std::string text = "$GPGGA,1,2,3,4,5,1,08\r\n" + std::string(100000, 'x');
  TStreamedText streamed;
  std::size_t held = 0;
  EXPECT_EQ(InPieces(streamed, text, 4096, &held), WholeLine(text));
  EXPECT_EQ(held, text.size());
}

}  // namespace
