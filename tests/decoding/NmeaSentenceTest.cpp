/*
 * Checks which lines TNmeaSentence::Read accepts and how it splits an accepted one into address,
 * talker, type and fields. The table runs each line through Read and, where a sentence is
 * expected, compares its parts. A separate test covers how Fields fills arrays shorter and longer
 * than the sentence.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "NmeaSentence.h"

namespace {

// `fields` counts the address as well, so "$GPTXT*4F" has one field. The last three members matter
// just for lines that hold a sentence.
struct SentenceCase {
  const char* name;
  std::string line;                    // without its line end
  std::optional<std::string> address;  // nothing when the line holds no sentence
  const char* talker = "";
  const char* type = "";
  std::size_t fields = 0;
};

// GoogleTest finds this by its name and prints the row's name instead of the raw bytes of the
// struct.
void PrintTo(const SentenceCase& c, std::ostream* os) { *os << c.name; }

class NmeaSentenceRead : public testing::TestWithParam<SentenceCase> {};

TEST_P(NmeaSentenceRead, TakesOnlyAWholeChecksummedSentence) {
  const SentenceCase& c = GetParam();
  const auto sentence = TNmeaSentence::Read(c.line);
  // Stops the test on a mismatch, so the address read below is present whenever a sentence is.
  ASSERT_EQ(sentence.has_value(), c.address.has_value()) << c.line;
  if (!sentence) return;
  EXPECT_EQ(sentence->Address(), *c.address);
  EXPECT_EQ(sentence->Talker(), c.talker);
  EXPECT_EQ(sentence->Type(), c.type);
  // Room for one field is enough here, as Fields returns the full count whatever fits.
  std::array<std::string_view, 1> first;
  EXPECT_EQ(sentence->Fields(first), c.fields);
}

const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B";

// The checksum is the XOR of the characters between the dollar and the last star: for "$,1*1D", 2C
// xor 31 is 1D. That row and those with a lower-case address, an inner star or a NUL carry a
// matching checksum, so their refusal comes from the other rule they break. An address starting
// with P has the talker "P" and the rest as its type.
const SentenceCase kSentences[] = {
    {"Gga", kGga, "GPGGA", "GP", "GGA", 15},
    {"OtherTalker", "$GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A*71", "GNRMC",
     "GN", "RMC", 13},
    {"MakersOwn", "$PGRMZ,4523,f,3*2B", "PGRMZ", "P", "GRMZ", 4},
    {"MakersOwnShortAddress",
     "$PTNL,GGK,235647.00,122017,3403.47162394,N,11711.80927093,W,12,10,2.9,EHT371.467,M*54",
     "PTNL", "P", "TNL", 13},
    {"NoFields", "$GPTXT*4F", "GPTXT", "GP", "TXT", 1},
    {"LowerCaseChecksum", "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5b", "GPRMC",
     "GP", "RMC", 13},
    {"FromTheLastDollar", "\x01\xB5junk$GPGGA,0330" + kRmc, "GPRMC", "GP", "RMC", 13},
    {"EmptyFieldsCount", "$GPGGA,,,,,,,,,,,,,,*56", "GPGGA", "GP", "GGA", 15},

    {"WrongChecksum", kGga.substr(0, kGga.size() - 1) + "2", std::nullopt},
    {"NoChecksum", kGga.substr(0, kGga.size() - 3), std::nullopt},
    {"OneChecksumDigit", kGga.substr(0, kGga.size() - 1), std::nullopt},
    {"NotHex", "$GPTXT*4G", std::nullopt},
    {"TextAfterChecksum", kGga + " ", std::nullopt},
    {"CarriageReturnLeft", kGga + "\r", std::nullopt},
    {"CutByALaterDollar", kRmc + "$GPGGA,033000", std::nullopt},
    {"NoDollar", kGga.substr(1), std::nullopt},
    {"EmptyAddress", "$,1*1D", std::nullopt},
    {"LowerCaseAddress", "$gpgga,1*6B", std::nullopt},
    {"StarInAField", "$GPTXT,a*b*4A", std::nullopt},
    {"NulInAField", std::string("$GPTXT,a\0b*60", 13), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, NmeaSentenceRead, testing::ValuesIn(kSentences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NmeaSentenceFields, FillsWhatFitsAndCountsThemAll) {
  const auto sentence = TNmeaSentence::Read("$GPGSA,A,,3*1C");
  ASSERT_TRUE(sentence);
  std::array<std::string_view, 3> three;
  EXPECT_EQ(sentence->Fields(three), 4U);
  EXPECT_EQ(three, (std::array<std::string_view, 3>{"GPGSA", "A", ""}));
  // The "x" entries show that places beyond the four fields are left untouched, while the empty
  // third field does overwrite its place.
  std::array<std::string_view, 6> six{"x", "x", "x", "x", "x", "x"};
  EXPECT_EQ(sentence->Fields(six), 4U);
  EXPECT_EQ(six, (std::array<std::string_view, 6>{"GPGSA", "A", "", "3", "x", "x"}));
}

}  // namespace
