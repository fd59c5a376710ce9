// The window's tick in a harness: the program's own window, shown on a
// virtual X server of its own, reading a pseudo-terminal that the harness
// writes the receiver's sentences into.
//
// - BM_Tick: CPU time of one tick (read, memo, decode, labels) and of the
//   repaint that follows it, for a usual poll, a full 1024-character read
//   and an empty read. Writing the batch into the line is not timed.
// - BM_Soak: an hour of a receiver at 600 baud, compressed: 3600 ticks back
//   to back, each with the 60 characters the line carries in a second, cut
//   out of the sentence stream wherever the second ends. Reports resident
//   memory and heap in use after the first minute's ticks and at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Fonts.h"
#include "FormFixture.h"
#include "ProcFigures.h"
#include "ProgramOnDisplay.h"
#include "StartUp.h"

namespace {

// The window on a pseudo-terminal, shown, for the whole run. A second's 60
// characters often end inside an RMC sentence's date, which fails the local
// time conversion, and the program reports that: the boxes are dismissed at
// once and counted, not recorded, so the record does not grow the heap the
// soak measures.
class THarness : public TFormOnLine {
 public:
  THarness() : TFormOnLine(false) {
    ShowMainWindow(*form, TStartState::Normal);
    // Lets the event loop handle what start-up left (frame, expose, paint).
    const QDeadlineTimer until(500);
    while (!until.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // The receiver sends `bytes`; returns once the serial control holds them.
  void Feed(std::string_view bytes) {
    if (!Receive(bytes)) throw std::runtime_error("the serial control never got the bytes");
  }

  // One tick as the timer's connection runs it, then what the event loop
  // does right after: repaint what changed and hand it to the X server.
  void TickAndRepaint() {
    Tick();
    QApplication::processEvents();
  }
};

std::unique_ptr<THarness> gHarness;

std::string WithChecksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// The GGA and RMC sentences a receiver sends for second `s` of a day, at a
// position that wanders a little, as the simulator's do.
std::string Pair(int s) {
  const double a = s * 0.01;
  char time[16], lat[16], lon[16], gga[160], rmc[160];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", s / 3600 % 24, s / 60 % 60, s % 60);
  std::snprintf(lat, sizeof lat, "25%07.4f", 3.5 + 0.3 * std::sin(a));
  std::snprintf(lon, sizeof lon, "121%07.4f", 34.5 + 0.3 * std::cos(a));
  std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,N,%s,E,1,%02d,0.9,12.0,M,16.0,M,,", time, lat, lon,
                4 + s % 8);
  std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,N,%s,E,0.4,%.1f,120524,,,A", time, lat, lon,
                std::fmod(s * 0.1, 360.0));
  return WithChecksum(gga) + WithChecksum(rmc);
}

// What the receiver has sent, read a piece at a time as the line delivers it.
class TLineStream {
 public:
  std::string Take(std::size_t size) {
    while (pending_.size() < size) pending_ += Pair(second_++);
    std::string piece = pending_.substr(0, size);
    pending_.erase(0, size);
    return piece;
  }

 private:
  std::string pending_;
  int second_ = 0;
};

void BM_Tick(benchmark::State& state, int kind) {
  // Different text each tick, so each repaint has something new to draw.
  std::vector<std::string> batches;
  TLineStream stream;
  for (int i = 0; i < 64; ++i) {
    if (kind == 0) batches.push_back(Pair(i));
    if (kind == 1) batches.push_back(stream.Take(1024));
    if (kind == 2) batches.emplace_back();
  }
  std::size_t next = 0;
  // No box comes from these ticks; watching for one would cost each tick.
  gHarness->boxes.Watch(false);
  for (auto _ : state) {
    state.PauseTiming();
    gHarness->Feed(batches[next++ % batches.size()]);
    state.ResumeTiming();
    gHarness->TickAndRepaint();
  }
  gHarness->boxes.Watch(true);
  state.counters["bytes_per_tick"] = static_cast<double>(batches.front().size());
}
BENCHMARK_CAPTURE(BM_Tick, usual_poll, 0)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, full_read_1024, 1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tick, empty_read, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_Soak(benchmark::State& state) {
  // An hour at one tick a second; SATWATCHER_BENCH_SOAK_TICKS for longer.
  const int kTicks = std::max(120, qEnvironmentVariableIntValue("SATWATCHER_BENCH_SOAK_TICKS") > 0
                                       ? qEnvironmentVariableIntValue("SATWATCHER_BENCH_SOAK_TICKS")
                                       : 3600);
  constexpr int kMinute = 60;             // the figures the rest is compared with
  constexpr std::size_t kPerSecond = 60;  // 600 baud, 10 bits a character
  for (auto _ : state) {
    const int reportsBefore = gHarness->boxes.Count;
    TLineStream stream;
    TResident minute;
    std::size_t heapMinute = 0;
    std::size_t heapHalf = 0;
    long mostAfterMinute = 0;
    for (int tick = 1; tick <= kTicks; ++tick) {
      gHarness->Feed(stream.Take(kPerSecond));
      gHarness->TickAndRepaint();
      if (tick == kMinute) {
        minute = ResidentOf(getpid());
        heapMinute = HeapInUse();
      } else if (tick > kMinute && tick % 60 == 0) {
        if (tick == kTicks / 2 / 60 * 60) heapHalf = HeapInUse();
        mostAfterMinute = std::max(mostAfterMinute, ResidentOf(getpid()).TotalKiB);
      }
    }
    const TResident end = ResidentOf(getpid());
    const std::size_t heapEnd = HeapInUse();
    state.counters["ticks"] = kTicks;
    state.counters["reports"] = gHarness->boxes.Count - reportsBefore;
    state.counters["rss_minute_kib"] = static_cast<double>(minute.TotalKiB);
    state.counters["rss_end_kib"] = static_cast<double>(end.TotalKiB);
    state.counters["rss_growth_kib"] = static_cast<double>(end.TotalKiB - minute.TotalKiB);
    state.counters["rss_most_growth_kib"] = static_cast<double>(mostAfterMinute - minute.TotalKiB);
    state.counters["heap_growth_bytes"] =
        static_cast<double>(heapEnd) - static_cast<double>(heapMinute);
    state.counters["heap_growth_second_half_bytes"] =
        static_cast<double>(heapEnd) - static_cast<double>(heapHalf);
  }
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char* argv[]) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // The window is shown and repainted on an X server, as the program's is.
  const TVirtualDisplay display;
  if (display.Name().isEmpty()) {
    std::fprintf(stderr, "app_tick_bench: Xvfb did not start (tools/install-deps)\n");
    return 1;
  }
  qputenv("DISPLAY", display.Name().toLocal8Bit());
  qunsetenv("QT_QPA_PLATFORM");
  qunsetenv("WAYLAND_DISPLAY");
  QApplication application(argc, argv);
  RegisterFontSubstitutions();
  benchmark::AddCustomContext("qt_platform", QApplication::platformName().toStdString());
  try {
    gHarness = std::make_unique<THarness>();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "app_tick_bench: %s\n", e.what());
    gHarness.reset();
    return 1;
  }
  gHarness.reset();
  benchmark::Shutdown();
  return 0;
}
