// DecodeReceivedText per poll: the usual two sentences, a full 1024-byte read,
// and how the cost grows with the length of the text; and TSentenceReader::Read
// on one second of a modern receiver at 115200 baud. Each benchmark also
// reports the heap allocations one decode makes ("allocs"). The same at
// 115200 baud with the whole sky of a receiver of today (four constellations
// on two signals each) stays under 100 µs.
//
//   decoding_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "ReceivedTextDecoder.h"
#include "SentenceReader.h"

namespace {

const std::string kGga = "$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n";
const std::string kRmc = "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n";

// What a receiver sends besides GGA and RMC, to fill a read up.
const std::string kOthers[] = {
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n",
    "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74\r\n",
    "$GPGLL,2503.1,N,12134.5,E,033000.00,A,A*6C\r\n",
    "$GPVTG,0.0,T,,M,0.0,N,0.0,K,A*23\r\n",
};

// GGA and RMC, then other sentences, cut to exactly `size` bytes.
std::string Poll(std::size_t size) {
  std::string text = kGga + kRmc;
  for (std::size_t i = 0; text.size() < size; ++i) text += kOthers[i % std::size(kOthers)];
  text.resize(size);
  return text;
}

// The longest walk: a GGA sentence whose fields run out of commas, so every
// remaining step looks through the whole rest of the text (and finds no line
// feed either).
std::string CommaLessTail(std::size_t size) {
  std::string text = "$GPGGA,";
  text.resize(size, 'x');
  return text;
}

// '$', the body, '*', its checksum, CR LF.
std::string Sealed(std::string_view body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string s = "$";
  s.append(body).append(1, '*').append(1, kHex[sum >> 4]).append(1, kHex[sum & 15]).append("\r\n");
  return s;
}

// What a GPS and GLONASS receiver sends each fix, RMC first.
const std::string kModernFix[] = {
    Sealed("GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A"),
    Sealed("GNVTG,,T,,M,0.006,N,0.012,K,A"),
    Sealed("GNGGA,001052.00,4404.14081,N,12118.85894,W,1,12,0.98,1112.8,M,-21.3,M,,"),
    Sealed("GNGSA,A,3,23,09,16,07,26,03,27,22,,,,,1.71,0.98,1.40"),
    Sealed("GNGSA,A,3,80,71,73,79,69,,,,,,,,1.71,0.98,1.40"),
    Sealed("GPGSV,3,1,12,02,05,306,,03,20,174,27,04,12,038,31,06,07,270,"),
    Sealed("GPGSV,3,2,12,07,46,259,36,08,01,143,23,09,67,312,40,16,47,063,32"),
    Sealed("GPGSV,3,3,12,22,08,167,31,23,68,103,32,26,23,045,24,27,12,108,30"),
    Sealed("GLGSV,2,1,05,69,40,157,19,70,76,296,,71,24,325,22,73,33,233,22"),
    Sealed("GLGSV,2,2,05,79,31,038,19"),
    Sealed("GNGLL,4404.14081,N,12118.85894,W,001052.00,A,A"),
};

// One second's read at 115200 baud (10 bits a byte): fixes repeated, the last
// one cut where the second ends.
std::string ModernSecond() {
  constexpr std::size_t kSize = 115200 / 10;
  std::string text;
  for (std::size_t i = 0; text.size() < kSize; ++i) text += kModernFix[i % std::size(kModernFix)];
  text.resize(kSize);
  return text;
}

// A GSV group of `talker` on signal `signal`: `count` satellites from
// number `first` on, four a part.
std::vector<std::string> Group(const char* talker, int first, int count, const char* signal) {
  std::vector<std::string> parts;
  const int total = (count + 3) / 4;
  for (int part = 1; part <= total; ++part) {
    std::string body(talker);
    body.append("GSV,").append(std::to_string(total)).append(",");
    body.append(std::to_string(part)).append(",").append(std::to_string(count));
    for (int i = (part - 1) * 4; i < std::min(count, part * 4); ++i) {
      const int id = first + i;
      const char digits[] = {static_cast<char>('0' + id / 10), static_cast<char>('0' + id % 10),
                             '\0'};
      body.append(",").append(digits);
      body.append(",").append(std::to_string(5 + (id * 7) % 80));
      body.append(",").append(std::to_string((id * 37) % 360));
      body.append(",").append(std::to_string(20 + id % 30));
    }
    body.append(",").append(signal);
    parts.push_back(Sealed(body));
  }
  return parts;
}

// What a receiver of today sends each fix with its whole sky: GPS, GLONASS,
// Galileo and BeiDou on two signals each (NMEA 4.11 GSV with signal IDs), a
// GSA per constellation with its system ID.
std::vector<std::string> FullSkyFix() {
  std::vector<std::string> fix{
      Sealed("GNRMC,001052.00,A,4404.14081,N,12118.85894,W,0.006,,100117,,,A,V"),
      Sealed("GNVTG,,T,,M,0.006,N,0.012,K,A"),
      Sealed("GNGGA,001052.00,4404.14081,N,12118.85894,W,1,12,0.98,1112.8,M,-21.3,M,,"),
      Sealed("GNGSA,A,3,02,05,07,09,13,15,18,20,23,27,,,1.31,0.72,1.09,1"),
      Sealed("GNGSA,A,3,66,67,75,76,82,83,,,,,,,1.31,0.72,1.09,2"),
      Sealed("GNGSA,A,3,04,09,10,11,19,24,31,33,,,,,1.31,0.72,1.09,3"),
      Sealed("GNGSA,A,3,06,08,13,16,19,20,24,26,29,35,,,1.31,0.72,1.09,4"),
  };
  for (const auto& group :
       {Group("GP", 1, 12, "1"), Group("GP", 1, 6, "8"), Group("GL", 65, 8, "1"),
        Group("GL", 65, 6, "3"), Group("GA", 2, 10, "7"), Group("GA", 2, 10, "1"),
        Group("GB", 5, 12, "1"), Group("GB", 5, 9, "5")})
    fix.insert(fix.end(), group.begin(), group.end());
  fix.push_back(Sealed("GNGLL,4404.14081,N,12118.85894,W,001052.00,A,A"));
  return fix;
}

// One second's read at 115200 baud of such a receiver, cut where the second
// ends.
std::string FullSkySecond() {
  constexpr std::size_t kSize = 115200 / 10;
  const std::vector<std::string> fix = FullSkyFix();
  std::string text;
  for (std::size_t i = 0; text.size() < kSize; ++i) text += fix[i % fix.size()];
  text.resize(kSize);
  return text;
}

template <class Decoder>
void Measure(benchmark::State& state, const std::string& text, Decoder decode) {
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    TDisplayUpdate update = decode(text);
    benchmark::DoNotOptimize(update);
  }
  const std::size_t made = AllocationCount() - before;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}

void Decode(benchmark::State& state, const std::string& text) {
  Measure(state, text, DecodeReceivedText);
}

void BM_TwoLineExample(benchmark::State& state) { Decode(state, kGga + kRmc); }
BENCHMARK(BM_TwoLineExample);

// A date that does not read: the failure travels as an exception inside the
// decoder, which is what this one costs.
void BM_BadDate(benchmark::State& state) {
  Decode(state, kGga + "$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n");
}
BENCHMARK(BM_BadDate);

void BM_FullRead1024(benchmark::State& state) { Decode(state, Poll(1024)); }
BENCHMARK(BM_FullRead1024);

void BM_PollLength(benchmark::State& state) {
  Decode(state, Poll(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_PollLength)->RangeMultiplier(2)->Range(64, 1024)->Complexity(benchmark::oN);

void BM_CommaLessTailLength(benchmark::State& state) {
  Decode(state, CommaLessTail(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_CommaLessTailLength)->RangeMultiplier(2)->Range(64, 1024)->Complexity(benchmark::oN);

// The same second read again and again: it ends mid-sentence, so each read
// also joins the line the one before left.
void BM_AnyReceiverRead115200(benchmark::State& state) {
  TSentenceReader reader;
  Measure(state, ModernSecond(), [&reader](std::string_view text) { return reader.Read(text); });
}
BENCHMARK(BM_AnyReceiverRead115200);

// The same with the whole sky of a receiver of today: every group and used
// list renewed, and the sky in view made again, at every read. Target: under
// 100 µs.
void BM_AnyReceiverFullSky115200(benchmark::State& state) {
  TSentenceReader reader;
  Measure(state, FullSkySecond(), [&reader](std::string_view text) { return reader.Read(text); });
}
BENCHMARK(BM_AnyReceiverFullSky115200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
