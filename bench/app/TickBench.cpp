// The window's tick in a harness: the program's own window, shown on a
// virtual X server of its own, reading a pseudo-terminal that the harness
// writes the receiver's sentences into.
//
// - BM_Tick: CPU time of one tick (read, memo, decode, labels) and of the
//   repaint that follows it, for a usual poll, a full 1024-character read
//   and an empty read. Writing the batch into the line is not timed.
// - BM_AnyReceiverTick: CPU time of one tick and its repaint in the reading
//   for any receiver, each tick a second of a full line at 9600 or 115200
//   baud (a receiver of today with four constellations in view: GSV with
//   signal IDs, GSA per constellation), in the program's window and in the
//   same window with its sky panel left as first shown: the panel's cost.
// - BM_SkyDraw: the time to draw the sky plot and the signal bars of 32
//   satellites into an image of their size, as a repaint draws them.
// - BM_Soak: an hour of a receiver at 600 baud, compressed: 3600 ticks back
//   to back, each with the 60 characters the line carries in a second, cut
//   out of the sentence stream wherever the second ends. Reports resident
//   memory and heap in use after the first minute's ticks and at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Fonts.h"
#include "FormFixture.h"
#include "ProcFigures.h"
#include "ProgramOnDisplay.h"
#include "SkyLayout.h"
#include "SkyPanel.h"
#include "StartUp.h"

namespace {

// The program's window whose sky panel stays as first shown: the window for
// any receiver without the panel's work.
class TQuietSkyWindow : public TForm2Window {
 public:
  explicit TQuietSkyWindow(const TReadingOptions& options) : TForm2Window(nullptr, options) {}
  void ShowSky(const TSkyView& /*view*/) override {}
};

// The window on a pseudo-terminal, shown, for the whole run. A second's 60
// characters often end inside an RMC sentence's date, which fails the local
// time conversion, and the program reports that: the boxes are dismissed at
// once and counted, not recorded, so the record does not grow the heap the
// soak measures.
class THarness : public TFormOnLine {
 public:
  THarness() : THarness(TReadingOptions{}) {}

  explicit THarness(const TReadingOptions& options, bool quietSky = false)
      : TFormOnLine(false, options) {
    if (quietSky) {
      // The port is the window's alone: the first lets it go first.
      form.reset();
      form = std::make_unique<TQuietSkyWindow>(options);
    }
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
// The windows for any receiver, by line speed and whether the panel works;
// made when their benchmark first runs.
std::map<std::pair<int, bool>, std::unique_ptr<THarness>> gAnyHarnesses;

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

// What the receiver has sent, second after second as `Second` writes them,
// read a piece at a time as the line delivers it.
template <std::string (*Second)(int)>
class TStream {
 public:
  std::string Take(std::size_t size) {
    while (pending_.size() < size) pending_ += Second(second_++);
    std::string piece = pending_.substr(0, size);
    pending_.erase(0, size);
    return piece;
  }

 private:
  std::string pending_;
  int second_ = 0;
};
using TLineStream = TStream<Pair>;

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

// The sentences of second `s` of a receiver of today: RMC, GGA, one GSA per
// constellation with its system ID, and GSV on L1 (and L5 for GPS) with
// signal IDs, 33 satellites in view moving slowly.
std::string SkySecond(int s) {
  struct TSystem {
    const char* Talker;
    int SystemId;
    int Count;
    int FirstId;
    std::vector<int> Signals;
  };
  const TSystem systems[] = {
      {"GP", 1, 10, 2, {1, 7}}, {"GL", 2, 7, 65, {1}}, {"GA", 3, 8, 3, {7}}, {"GB", 4, 8, 6, {1}}};
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", s / 3600 % 24, s / 60 % 60, s % 60);
  std::string out = WithChecksum(std::string("GNRMC,") + time +
                                 ",A,2503.1000,N,12134.5000,E,0.4,84.4,120524,,,A,V");
  out += WithChecksum(std::string("GNGGA,") + time +
                      ",2503.1000,N,12134.5000,E,1,24,0.9,52.3,M,16.0,M,,");
  for (const TSystem& system : systems) {
    std::string gsa = "GNGSA,A,3";
    for (int i = 0; i < 12; ++i) {
      gsa += i < system.Count - 2 ? "," + std::to_string(system.FirstId + i) : std::string(",");
    }
    out += WithChecksum(gsa + ",1.8,0.9,1.5," + std::to_string(system.SystemId));
    for (const int signal : system.Signals) {
      const int parts = (system.Count + 3) / 4;
      for (int part = 1; part <= parts; ++part) {
        std::string gsv = std::string(system.Talker) + "GSV," + std::to_string(parts) + "," +
                          std::to_string(part) + "," + std::to_string(system.Count);
        for (int i = (part - 1) * 4; i < std::min(system.Count, part * 4); ++i) {
          const int id = system.FirstId + i;
          const int elevation = (id * 7 + s / 60) % 85 + 5;
          const int azimuth = (id * 37 + s / 10) % 360;
          const int snr = 20 + (id * 13 + s) % 30;
          char block[32];
          std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", id, elevation, azimuth, snr);
          gsv += block;
        }
        out += WithChecksum(gsv + "," + std::to_string(signal));
      }
    }
  }
  return out;
}

// A receiver of today's sentences, read a second of a full line at a time.
using TSkyStream = TStream<SkySecond>;

void BM_AnyReceiverTick(benchmark::State& state, int baud, bool panel) {
  std::unique_ptr<THarness>& harness = gAnyHarnesses[{baud, panel}];
  if (!harness) {
    harness = std::make_unique<THarness>(
        TReadingOptions{.AnyReceiver = true, .Speed = baud, .Port = {}, .Source = {}, .Record = {}},
        !panel);
  }
  // A second of the line, 10 bits a character; each tick new text. Each
  // batch waits for the control's thread to read it, up to a quarter of a
  // second: a fixed number of ticks keeps the run short.
  const std::size_t perSecond = static_cast<std::size_t>(baud) / 10;
  TSkyStream stream;
  std::vector<std::string> batches;
  for (int i = 0; i < 64; ++i) batches.push_back(stream.Take(perSecond));
  harness->Tick();  // what the line held before
  std::size_t next = 0;
  harness->boxes.Watch(false);
  for (auto _ : state) {
    state.PauseTiming();
    harness->Feed(batches[next++ % batches.size()]);
    state.ResumeTiming();
    harness->TickAndRepaint();
  }
  harness->boxes.Watch(true);
  state.counters["bytes_per_tick"] = static_cast<double>(perSecond);
}
BENCHMARK_CAPTURE(BM_AnyReceiverTick, panel_9600, 9600, true)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnyReceiverTick, no_panel_9600, 9600, false)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnyReceiverTick, panel_115200, 115200, true)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnyReceiverTick, no_panel_115200, 115200, false)
    ->MeasureProcessCPUTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

void BM_SkyDraw(benchmark::State& state) {
  std::vector<TSkyMark> marks;
  const TSkyState states[] = {TSkyState::Used, TSkyState::Tracked, TSkyState::NotTracked};
  for (int i = 0; i < 32; ++i) {
    const double r = 0.1 + 0.028 * i;
    const double a = i * 0.7;
    marks.push_back({"G" + std::to_string(i + 1), r * std::sin(a), r * std::cos(a), (i % 10) / 10.0,
                     states[i % 3]});
  }
  const QFont font = gHarness->form->font();
  QImage plot(kSkyPlotRect.Width, kSkyPlotRect.Height, QImage::Format_ARGB32_Premultiplied);
  QImage bars(kSkyBarsRect.Width, kSkyBarsRect.Height, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    plot.fill(Qt::white);
    bars.fill(Qt::white);
    {
      QPainter painter(&plot);
      DrawSkyPlot(painter, QRectF(plot.rect()), marks, font);
    }
    {
      QPainter painter(&bars);
      DrawSkyBars(painter, QRectF(bars.rect()), marks, font);
    }
    benchmark::DoNotOptimize(plot.constBits());
  }
  state.counters["satellites"] = static_cast<double>(marks.size());
}
BENCHMARK(BM_SkyDraw)->Unit(benchmark::kMicrosecond);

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
    gAnyHarnesses.clear();
    gHarness.reset();
    return 1;
  }
  gAnyHarnesses.clear();
  gHarness.reset();
  benchmark::Shutdown();
  return 0;
}
