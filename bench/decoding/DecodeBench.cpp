// DecodeReceivedText per poll: the usual two sentences, a full 1024-byte read,
// and how the cost grows with the length of the text. Each benchmark also
// reports the heap allocations one decode makes ("allocs").
//
//   decoding_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCount.h"
#include "ReceivedTextDecoder.h"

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

void Decode(benchmark::State& state, const std::string& text) {
  const std::size_t before = AllocationCount();
  for (auto _ : state) {
    TDisplayUpdate update = DecodeReceivedText(text);
    benchmark::DoNotOptimize(update);
  }
  const std::size_t made = AllocationCount() - before;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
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

}  // namespace

BENCHMARK_MAIN();
