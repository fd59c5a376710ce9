// What a noisy or wrong line sends: bytes of any value, lines that never end,
// fields without content, carriage returns without line feeds. The window
// shows all of it in the memo and decodes by its usual rules.

#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FormFixture.h"
#include "ReceivedText.h"

namespace {

struct THostileRow {
  const char* Name;
  std::string Received;
  // What the tick changes, applied to the window's state before it.
  std::function<void(TWindowState&)> Changes;
  // The box the tick shows, if it shows one.
  QString Box;

  friend void PrintTo(const THostileRow& row, std::ostream* os) { *os << row.Name; }
};

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string WithCrOnly(std::string_view sentence) {
  std::string text(sentence);
  text.pop_back();  // the line feed
  return text;
}

const QString kReplacement(QChar(0xFFFD));

const THostileRow kRows[] = {
    {"LongLineWithoutLineFeed",
     std::string(1000, 'x'),
     [](TWindowState& s) {
       s.Memo1 = QString(1000, 'x');
       s.Label3 = QString(1000, 'x');
     },
     {}},
    {"GgaThatRunsOutOfCommas",
     "$GPGGA," + std::string(1000, '9'),
     [](TWindowState& s) {
       s.Memo1 = "$GPGGA," + QString(1000, '9');
       s.Label11 = "尚未定位";
       s.Label11Colour = kRed;
       s.Label9 = "";
       s.Label3 = QString(1000, '9');
     },
     {}},
    {"LinesOfCommas",
     Repeat(std::string(200, ',') + "\r\n", 4),
     [](TWindowState& s) {
       s.Memo1 = QString(200, ',').append('\n').repeated(4);
       s.Label3 = QString(200, ',').append('\n').repeated(3);
     },
     {}},
    {"SentencesOfEmptyFields", "$GPGGA,,,,,,,,,,,,,,\r\n$GPRMC,,A,,,,,,,,,,\r\n",
     [](TWindowState& s) {
       s.Memo1 = "$GPGGA,,,,,,,,,,,,,,\n$GPRMC,,A,,,,,,,,,,\n";
       s.Label11 = "尚未定位";
       s.Label11Colour = kRed;
       s.Label9 = "";
       s.Edit2 = "";
       s.Label7 = "南半球 東半球";
       s.Edit1 = "";
       // No local time: Label5 and Label3 keep what they showed.
     },
     "'20// ::' is not a valid date and time."},
    {"LoneCarriageReturnsEndNoLineForTheDecoder",
     WithCrOnly(kFixedGga) + WithCrOnly(kValidRmc),
     [](TWindowState& s) {
       s.Memo1 =
           "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\n"
           "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\n";
       s.Label11 = "已定位";
       s.Label11Colour = kGreen;
       s.Label9 = "08";
       // No line feed, so the RMC sentence is still on the first line.
       s.Label3 =
           "08,1.0,50.0,M,15.0,M,,*51\n"
           "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\n";
     },
     {}},
    {"CarriageReturnsAlone",
     "\r\r\r",
     [](TWindowState& s) {
       s.Memo1 = "\n\n\n";
       s.Label3 = "\n\n\n";
     },
     {}},
    {"EightBitLineBeforeRmc",
     "\x80\x81\xFE\xFF,\xB0\xAA\r\n" + std::string(kValidRmc),
     [](TWindowState& s) {
       s.Memo1 = kReplacement.repeated(4) + "," + kReplacement.repeated(2) +
                 "\n$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\n";
       s.Edit2 = "2503.1";
       s.Label7 = "北半球 東半球";
       s.Edit1 = "12134.5";
       s.Label5 = "2024/05/12 11:30:00";
       s.Label3 = "120524,,,A*5B\n";
     },
     {}},
    {"EightBitBytesInFields",
     "$GPGGA,033000.00,2503.1,N,12134.5,E,\xB1,\xB0\xAA,1.0\r\n",
     [](TWindowState& s) {
       s.Memo1 = "$GPGGA,033000.00,2503.1,N,12134.5,E," + kReplacement + "," +
                 kReplacement.repeated(2) + ",1.0\n";
       s.Label11 = "尚未定位";  // only the byte "1" means fixed
       s.Label11Colour = kRed;
       s.Label9 = kReplacement.repeated(2);
       s.Label3 = "";
     },
     {}},
    // A read may start with bytes that look like a byte order mark; they are
    // text like any other, at the start of a read or of a reading.
    {"ByteOrderMarksAreText",
     "\xef\xbb\xbfnoise\r\n\xef\xbb\xbf$GPXXX,1\r\n",
     [](TWindowState& s) {
       s.Memo1 = QStringLiteral(u"\uFEFFnoise\n\uFEFF$GPXXX,1\n");
       s.Label3 = QStringLiteral(u"\uFEFF$GPXXX,1\n");
     },
     {}},
    {"CharactersOfTheLocaleInFields",
     "經度,緯度\r\n$GPRMC,033000.00,A,緯度,N,經度,E,0.0,0.0,120524,,,A*5B\r\n",
     [](TWindowState& s) {
       s.Memo1 = "經度,緯度\n$GPRMC,033000.00,A,緯度,N,經度,E,0.0,0.0,120524,,,A*5B\n";
       s.Edit2 = "緯度";
       s.Label7 = "北半球 東半球";
       s.Edit1 = "經度";
       s.Label5 = "2024/05/12 11:30:00";
       s.Label3 = "120524,,,A*5B\n";
     },
     {}},
};

class HostileText : public FormFixture, public ::testing::WithParamInterface<THostileRow> {};

TEST_P(HostileText, IsShownAndDecodedByTheUsualRules) {
  const THostileRow& row = GetParam();
  TWindowState expected = initial;
  row.Changes(expected);
  Receive(row.Received);

  Tick();

  EXPECT_EQ(Snapshot(*form), expected);
  if (row.Box.isEmpty()) {
    EXPECT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
  } else {
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, row.Box);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileText, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.Name); });

// Texts cut from pieces that matter to the decoder (identifiers, commas, line
// ends, fix and hemisphere letters, dates) mixed with bytes of any value, as
// a line with the wrong speed or a flaky contact delivers them.
class NoiseStream {
 public:
  explicit NoiseStream(unsigned start) : random_(start) {}

  std::string Next() {
    static const std::vector<std::string> kPieces = {"$GPGGA",
                                                     "$GPRMC",
                                                     ",",
                                                     ",",
                                                     ",",
                                                     ",",
                                                     "\r",
                                                     "\n",
                                                     "\r\n",
                                                     "A",
                                                     "V",
                                                     "N",
                                                     "S",
                                                     "E",
                                                     "W",
                                                     "1",
                                                     "0",
                                                     "08",
                                                     "033000.00",
                                                     "235959",
                                                     "120524",
                                                     "290223",
                                                     "2503.1",
                                                     "經",
                                                     std::string(kFixedGga),
                                                     std::string(kValidRmc)};
    std::uniform_int_distribution<int> length(0, 1024);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> byte(1, 255);  // a NUL ends the read: serial tests
    std::bernoulli_distribution raw(0.3);

    const auto size = static_cast<std::size_t>(length(random_));
    std::string text;
    while (text.size() < size) {
      if (raw(random_)) {
        text += static_cast<char>(byte(random_));
      } else {
        text += kPieces[piece(random_)];
      }
    }
    text.resize(size);
    return text;
  }

 private:
  std::mt19937 random_;
};

class NoisyLine : public FormFixture, public ::testing::WithParamInterface<unsigned> {};

// Tick after tick of noise: every tick shows its text, the readings only ever
// hold pieces of what came or the program's own texts, a failure leaves the
// local time and the remainder alone, and no more than one box is open.
TEST_P(NoisyLine, EveryTickShowsItsTextAndTheReadingsStayPiecesOfIt) {
  NoiseStream noise(GetParam());
  for (int tick = 0; tick < 150; ++tick) {
    const std::string text = noise.Next();
    SCOPED_TRACE("tick " + std::to_string(tick) + ": " + ::testing::PrintToString(text));
    const TWindowState before = Snapshot(*form);
    const std::size_t boxesBefore = boxes.Seen.size();
    Receive(text);

    Tick();

    const TWindowState now = Snapshot(*form);
    const bool failed = boxes.Seen.size() > boxesBefore;
    ASSERT_EQ(now.Memo1, ReceivedText(text));
    if (text.empty()) {
      TWindowState expected = before;
      expected.Memo1 = "";
      ASSERT_EQ(now, expected) << "an empty read changes no reading";
      ASSERT_FALSE(failed);
      continue;
    }

    if (failed) {
      ASSERT_EQ(boxes.Seen.size(), boxesBefore + 1);
      EXPECT_TRUE(boxes.Seen.back().Text.endsWith("' is not a valid date and time."))
          << boxes.Seen.back().Text.toStdString();
      EXPECT_EQ(boxes.Seen.back().OpenBoxes, 1);
      EXPECT_EQ(now.Label5, before.Label5) << "no local time with a failure";
      EXPECT_EQ(now.Label3, before.Label3) << "no remainder with a failure";
    }
    if (now.Label3 != before.Label3) {
      EXPECT_TRUE(now.Memo1.endsWith(now.Label3)) << "the remainder ends the text";
    }
    const std::pair<QString, QString> pieces[] = {
        {now.Label9, before.Label9}, {now.Edit1, before.Edit1}, {now.Edit2, before.Edit2}};
    for (const auto& [shown, shownBefore] : pieces) {
      if (shown != shownBefore) {
        EXPECT_TRUE(now.Memo1.contains(shown))
            << "a reading is a piece of the text: " << shown.toStdString();
      }
    }
    EXPECT_TRUE(now.Label11 == before.Label11 ||
                (now.Label11 == "已定位" && now.Label11Colour == kGreen) ||
                (now.Label11 == "尚未定位" && now.Label11Colour == kRed))
        << now.Label11.toStdString();
    EXPECT_TRUE(now.Label7 == before.Label7 || now.Label7.startsWith("北半球 ") ||
                now.Label7.startsWith("南半球 "))
        << now.Label7.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoisyLine, ::testing::Values(1u, 2u, 3u));

}  // namespace
