// The program measured from outside, on a virtual X server of its own,
// reading the receiver simulator.
//
// - Start-up: the program's entry in a harness (app_startup_probe, see
//   StartUpProbe.cpp), from just before it is started to its window first
//   shown, which is taken as the first drawing into the window after it is
//   mapped, as the X server reports it (DAMAGE extension): the moment its
//   controls are on the screen. The time it was mapped is reported too, and
//   the steps the harness clocked on its way there; the yardsticks' start-up
//   is taken in the same rounds.
// - Resident memory after start and after polling, CPU time and wake-ups
//   (its threads' context switches) a second while idle (polling off) and
//   while polling, from /proc, of the real program.
// - The same start-up and resident memory of the yardsticks the program's
//   figures are read against: the program's form, fonts and start-up without
//   its logic (app_bare_form, whose steps are clocked as the program's are),
//   and a bare Qt window with one Chinese label (app_bare_window).
// - The reading for any receiver (--any-receiver): the same memory, CPU and
//   wake-ups on a receiver of today at 9600 baud; and at each line speed,
//   the time from "接收" to the first reading on the screen, the speed found
//   by the program.
//
// SATWATCHER_BENCH_TICKS (default 100) and SATWATCHER_BENCH_IDLE_S (default
// 10) shorten the polling runs for a quick look, SATWATCHER_BENCH_ROUNDS
// (default 5) the rounds at each speed; SATWATCHER_BENCH_LOG names a file for
// the programs' output.
//
// To measure another build of the program with this harness (an older one,
// say), SATWATCHER_BENCH_PROGRAM names its satwatcher and
// SATWATCHER_BENCH_PROBE its app_startup_probe; the yardsticks stay this
// build's.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FormPlaces.h"
#include "ProcFigures.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "ReceiverSpeeds.h"

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This build's `built`, unless the environment variable `name` names
// another.
QString ProgramOr(const char* name, const char* built) {
  const QString other = qEnvironmentVariable(name);
  return other.isEmpty() ? QString::fromLocal8Bit(built) : other;
}

std::unique_ptr<TVirtualDisplay> gDisplay;
std::unique_ptr<TChildProcess> gSimulator;
QString gDevice;  // the simulator's line
QString gLog;

// Watches the X server for top-level windows being created, mapped and drawn.
class TXWatch {
 public:
  explicit TXWatch(const QString& display) {
    c_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (const int error = xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      throw std::runtime_error("cannot connect to the X server " + display.toStdString() +
                               " (error " + std::to_string(error) + ")");
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
      throw std::runtime_error("the X server has no DAMAGE extension");
    }
    damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    pidAtom_ = Atom("_NET_WM_PID");
    xcb_flush(c_);
  }
  ~TXWatch() { xcb_disconnect(c_); }
  TXWatch(const TXWatch&) = delete;
  TXWatch& operator=(const TXWatch&) = delete;

  struct TShown {
    xcb_window_t Window = 0;
    Clock::time_point Mapped, Drawn;
  };

  // Waits for a window of process `pid` to be mapped and then drawn into.
  std::optional<TShown> WaitShown(pid_t pid, std::chrono::seconds bound) {
    const Clock::time_point end = Clock::now() + bound;
    std::map<xcb_window_t, TShown> windows;
    while (Clock::now() < end) {
      xcb_generic_event_t* event = xcb_poll_for_event(c_);
      if (event == nullptr) {
        if (xcb_connection_has_error(c_)) return std::nullopt;
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      const Clock::time_point now = Clock::now();
      const int type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        // Watch every new top-level window for drawing from its start.
        const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        xcb_damage_create(c_, xcb_generate_id(c_), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(c_);
        windows[e->window].Window = e->window;
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        auto w = windows.find(e->window);
        if (w != windows.end() && PidOf(e->window) == pid) w->second.Mapped = now;
      } else if (type == damageEvent_) {
        const auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        auto w = windows.find(e->drawable);
        if (w != windows.end() && w->second.Mapped != Clock::time_point{}) {
          w->second.Drawn = now;
          free(event);
          return w->second;
        }
      }
      free(event);
    }
    return std::nullopt;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
  }

  pid_t PidOf(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
      pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
    }
    free(reply);
    return pid;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  int damageEvent_ = -1;
};

// The steps the start-up harness printed, one "step milliseconds" a line.
std::map<std::string, double> Steps(const QByteArray& output) {
  std::map<std::string, double> steps;
  for (const QByteArray& line : output.split('\n')) {
    const qsizetype blank = line.lastIndexOf(' ');
    if (blank > 0) steps[line.left(blank).toStdString()] = line.mid(blank + 1).toDouble();
  }
  return steps;
}

// One start of a program that shows a window and ends after its first
// paint: process start to window drawn and to window mapped, and the steps
// it printed ("step milliseconds" lines, as the start-up harness prints
// them), if any. Nothing when it did not start, show or end well.
struct TStart {
  double DrawnMs = 0, MappedMs = 0;
  std::map<std::string, double> Steps;
};

std::optional<TStart> StartOnce(TXWatch& watch, const QString& program,
                                const QStringList& arguments) {
  TChildProcess child;
  QProcessEnvironment env = gDisplay->Environment();
  env.insert(QStringLiteral("SATWATCHER_COM4"), gDevice);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  env.insert(QStringLiteral("SATWATCHER_PROBE_SPAWNED_NS"),
             QString::number(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec));
  child.setProcessEnvironment(env);
  child.setStandardErrorFile(gLog, QIODevice::Append);
  const Clock::time_point start = Clock::now();
  if (!child.Start(program, arguments)) return std::nullopt;
  const std::optional<TXWatch::TShown> shown =
      watch.WaitShown(static_cast<pid_t>(child.processId()), std::chrono::seconds(30));
  if (!shown || !child.WaitForEnd() || !child.ExitedWith(0)) return std::nullopt;
  return TStart{Ms(shown->Drawn - start), Ms(shown->Mapped - start),
                Steps(child.readAllStandardOutput())};
}

// The program's start-up, seen from outside and clocked step by step inside,
// and in the same rounds its yardsticks': the bare form (the program's form,
// fonts and start-up without its logic; its steps clocked as the program's
// are) and a bare Qt window with one Chinese label. Each round starts the
// three once, in an order that turns from round to round, so that a change
// in the machine's load falls on all three alike, and the program's time
// over each yardstick's is taken within the round.
//
// Its time is the program's, process start to window drawn; its counters
// are the program's time to the window mapped and each of its steps
// (loading_ms, ...), the same for the bare form prefixed "bare_form_", the
// bare window's times prefixed "bare_window_", and the two ratios,
// over_bare_form and over_bare_window.
void BM_StartUp(benchmark::State& state) {
  struct TProgram {
    std::string Prefix;
    QString Path;
    QStringList Arguments;
  };
  const QStringList untilPainted{QStringLiteral("--until-painted")};
  const TProgram programs[] = {
      {"", ProgramOr("SATWATCHER_BENCH_PROBE", SATWATCHER_PROBE_PATH), {}},
      {"bare_form_", QStringLiteral(SATWATCHER_BARE_FORM_PATH), untilPainted},
      {"bare_window_", QStringLiteral(SATWATCHER_BARE_WINDOW_PATH), untilPainted},
  };
  constexpr int kPrograms = static_cast<int>(std::size(programs));
  static int round = 0;  // over the repetitions, each a call of its own
  TXWatch watch(gDisplay->Name());
  std::map<std::string, double> sums;
  for (auto _ : state) {
    std::map<std::string, double> drawn;
    for (int i = 0; i < kPrograms && !state.error_occurred(); ++i) {
      const TProgram& program = programs[(round + i) % kPrograms];
      const std::optional<TStart> start = StartOnce(watch, program.Path, program.Arguments);
      if (!start || (program.Prefix != "bare_window_" && start->Steps.count("total") == 0)) {
        state.SkipWithError((program.Path.toStdString() + " failed to start or to show").c_str());
        continue;
      }
      drawn[program.Prefix] = start->DrawnMs;
      if (!program.Prefix.empty()) sums[program.Prefix + "ms"] += start->DrawnMs;
      sums[program.Prefix + "mapped_ms"] += start->MappedMs;
      for (const auto& [step, ms] : start->Steps) {
        if (step != "total") sums[program.Prefix + step + "_ms"] += ms;
      }
    }
    if (state.error_occurred()) break;
    ++round;
    state.SetIterationTime(drawn[""] / 1000.0);
    sums["over_bare_form"] += drawn[""] / drawn["bare_form_"];
    sums["over_bare_window"] += drawn[""] / drawn["bare_window_"];
  }
  for (const auto& [name, sum] : sums) {
    state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_StartUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(51)
    ->ReportAggregatesOnly(true);

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The context switches of process `pid`'s threads over the next `seconds`:
// each is a time a thread stopped running, most of them to wait until
// something wakes it. The threads are read every 100 ms, so that one which
// ends on the way still counts, but for its last moments.
long SwitchesOver(pid_t pid, double seconds) {
  std::map<pid_t, long> first = ContextSwitchesOf(pid);
  std::map<pid_t, long> last = first;
  long ended = 0;  // of threads whose id came back for a new one
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(100), end - now));
    for (const auto& [thread, count] : ContextSwitchesOf(pid)) {
      const auto [seen, fresh] = first.try_emplace(thread, 0);
      if (!fresh && count < last[thread]) {  // a new thread under an old one's id
        ended += last[thread] - seen->second;
        seen->second = 0;
      }
      last[thread] = count;
    }
  }
  long sum = ended;
  for (const auto& [thread, count] : last) sum += count - first[thread];
  return sum;
}

// A simulated receiver of today at `baud`, on a line of its own, for as
// long as it lives; Device() is empty when it did not start.
class TReceiverOfToday {
 public:
  explicit TReceiverOfToday(int baud) {
    sim_.setStandardErrorFile(gLog, QIODevice::Append);
    if (sim_.Start(SimulatorProgram(), {QStringLiteral("--speed"), QString::number(baud)})) {
      device_ = sim_.FirstLine();
    }
  }
  const QString& Device() const { return device_; }

 private:
  TChildProcess sim_;
  QString device_;
};

// The program on `device` with `arguments`: its resident memory after start
// and after polling, its CPU time and wake-ups with polling off and while
// polling, from /proc.
void MeasureMemoryAndCpu(benchmark::State& state, const QString& device,
                         const QStringList& arguments) {
  const int ticks = EnvInt("SATWATCHER_BENCH_TICKS", 100);
  const int idleSeconds = EnvInt("SATWATCHER_BENCH_IDLE_S", 10);
  for (auto _ : state) {
    TProgramOnDisplay program(*gDisplay);
    // Empty: this build's.
    if (!program.Start(device, gLog, qEnvironmentVariable("SATWATCHER_BENCH_PROGRAM"), arguments)) {
      state.SkipWithError("the window was not shown");
      break;
    }
    const auto pid = static_cast<pid_t>(program.Process().processId());
    Sleep(1.0);  // the window settles: the frame is sized, the first events are handled
    const TResident atStart = ResidentOf(pid);

    const double idle0 = CpuMsOf(pid);
    const long idleSwitches = SwitchesOver(pid, idleSeconds);
    const double idleMs = CpuMsOf(pid) - idle0;

    if (!program.Click(ButtonCentre(QStringLiteral("Button1")))) {  // "接收"
      state.SkipWithError("xdotool could not press 接收");
      break;
    }
    Sleep(1.5);  // the first tick comes one interval after the press
    const double polling0 = CpuMsOf(pid);
    const long pollingSwitches = SwitchesOver(pid, ticks);  // one tick a second
    const double pollingMs = CpuMsOf(pid) - polling0;
    const TResident afterTicks = ResidentOf(pid);

    state.SetIterationTime(ticks);
    state.counters["rss_start_kib"] = static_cast<double>(atStart.TotalKiB);
    state.counters["rss_start_anon_kib"] = static_cast<double>(atStart.AnonKiB);
    state.counters["rss_start_file_kib"] = static_cast<double>(atStart.FileKiB);
    state.counters["rss_ticks_kib"] = static_cast<double>(afterTicks.TotalKiB);
    state.counters["rss_peak_kib"] = static_cast<double>(afterTicks.PeakKiB);
    state.counters["ticks"] = ticks;
    state.counters["idle_s"] = idleSeconds;
    state.counters["idle_cpu_ms"] = idleMs;
    state.counters["cpu_per_tick_ms"] = pollingMs / ticks;
    state.counters["wakeups_idle_per_s"] = static_cast<double>(idleSwitches) / idleSeconds;
    state.counters["wakeups_polling_per_s"] = static_cast<double>(pollingSwitches) / ticks;
  }
}

void BM_ResidentMemoryAndCpu(benchmark::State& state) { MeasureMemoryAndCpu(state, gDevice, {}); }
BENCHMARK(BM_ResidentMemoryAndCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same for the reading for any receiver, on a receiver of today at the
// speed most of them use: reads joined, every sentence of a second's set
// read, the line read on the serial control's own thread four times a
// second, also with polling off.
void BM_AnyReceiverMemoryAndCpu(benchmark::State& state) {
  const TReceiverOfToday receiver(9600);
  if (receiver.Device().isEmpty()) {
    state.SkipWithError("the receiver simulator did not start");
    return;
  }
  MeasureMemoryAndCpu(state, receiver.Device(), {QStringLiteral("--any-receiver")});
}
BENCHMARK(BM_AnyReceiverMemoryAndCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The pixels of `area` of `window` as the X server has them; empty when it
// could not say.
QByteArray PixelsOf(xcb_connection_t* c, xcb_window_t window, const QRect& area) {
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(area.x()),
                    static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                    static_cast<uint16_t>(area.height()), ~0U),
      nullptr);
  if (image == nullptr) return {};
  QByteArray pixels(reinterpret_cast<const char*>(xcb_get_image_data(image)),
                    xcb_get_image_data_length(image));
  free(image);
  return pixels;
}

// Whether the pixels are more than one colour: text is drawn on them.
bool HasInk(const QByteArray& pixels) {
  constexpr qsizetype kPixel = 4;  // 24-bit depth, 32 bits a pixel
  for (qsizetype at = kPixel; at + kPixel <= pixels.size(); at += kPixel) {
    if (pixels.mid(at, kPixel) != pixels.left(kPixel)) return true;
  }
  return false;
}

// The reading for any receiver at a line speed the program finds itself:
// the program started with --any-receiver on a simulated receiver of today
// at `baud`, "接收" clicked as soon as its window shows, and the time from
// the click to the first reading on the screen: the first of the labels
// that hold a reading (local time, hemisphere, satellites, fix state) drawn
// otherwise than its placeholder. The edit boxes are left out, as "接收"
// itself empties them. Each round starts the receiver and the program
// afresh, so the search starts wherever the receiver's second happens to be.
void BM_FirstReading(benchmark::State& state, int baud) {
  const QStringList labels{QStringLiteral("Label5"), QStringLiteral("Label7"),
                           QStringLiteral("Label9"), QStringLiteral("Label11")};
  xcb_connection_t* c = xcb_connect(gDisplay->Name().toLocal8Bit().constData(), nullptr);
  for (auto _ : state) {
    const TReceiverOfToday receiver(baud);
    TProgramOnDisplay program(*gDisplay);
    if (receiver.Device().isEmpty() ||
        !program.Start(receiver.Device(), gLog, qEnvironmentVariable("SATWATCHER_BENCH_PROGRAM"),
                       {QStringLiteral("--any-receiver")})) {
      state.SkipWithError("the receiver or the window did not start");
      break;
    }
    const auto window = static_cast<xcb_window_t>(program.Window().toULong());
    const Clock::time_point pressed = Clock::now();
    if (!program.Click(ButtonCentre(QStringLiteral("Button1")))) {
      state.SkipWithError("xdotool could not press 接收");
      break;
    }
    // No reading comes before the first tick, one interval after the
    // click: the placeholders are taken by then, the window drawn.
    std::this_thread::sleep_until(pressed + std::chrono::milliseconds(500));
    std::vector<QByteArray> placeholders;
    for (const QString& label : labels)
      placeholders.push_back(PixelsOf(c, window, FormPlace(label)));
    if (!std::all_of(placeholders.begin(), placeholders.end(), HasInk)) {
      state.SkipWithError("the placeholders were not drawn half a second after 接收");
      break;
    }
    std::optional<Clock::time_point> read;
    while (!read && Clock::now() - pressed < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      for (qsizetype i = 0; i < labels.size() && !read; ++i) {
        if (PixelsOf(c, window, FormPlace(labels[i])) != placeholders[i]) read = Clock::now();
      }
    }
    if (!read) {
      state.SkipWithError("no reading within a minute");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*read - pressed).count());
  }
  xcb_disconnect(c);
}

// A yardstick's resident memory, taken as the program's is: 1 s after its
// window showed.
void MeasureResident(benchmark::State& state, const QString& program) {
  TXWatch watch(gDisplay->Name());
  for (auto _ : state) {
    TChildProcess bare;
    bare.setProcessEnvironment(gDisplay->Environment());
    bare.setStandardErrorFile(gLog, QIODevice::Append);
    if (!bare.Start(program)) {
      state.SkipWithError("the yardstick did not start");
      break;
    }
    const auto pid = static_cast<pid_t>(bare.processId());
    if (!watch.WaitShown(pid, std::chrono::seconds(30))) {
      state.SkipWithError("the yardstick's window was not shown");
      break;
    }
    Sleep(1.0);
    const TResident resident = ResidentOf(pid);
    state.SetIterationTime(1.0);
    state.counters["rss_kib"] = static_cast<double>(resident.TotalKiB);
    state.counters["rss_anon_kib"] = static_cast<double>(resident.AnonKiB);
    state.counters["rss_file_kib"] = static_cast<double>(resident.FileKiB);
  }
}

void BM_BareFormResident(benchmark::State& state) {
  MeasureResident(state, QStringLiteral(SATWATCHER_BARE_FORM_PATH));
}
BENCHMARK(BM_BareFormResident)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_BareWindowResident(benchmark::State& state) {
  MeasureResident(state, QStringLiteral(SATWATCHER_BARE_WINDOW_PATH));
}
BENCHMARK(BM_BareWindowResident)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // An event loop for the programs it starts; this process shows nothing.
  const QCoreApplication application(argc, argv);
  const char* log = std::getenv("SATWATCHER_BENCH_LOG");
  gLog = QString::fromLocal8Bit(log != nullptr ? log : "/dev/null");
  try {
    gDisplay = std::make_unique<TVirtualDisplay>();
    if (gDisplay->Name().isEmpty())
      throw std::runtime_error("Xvfb did not start (tools/install-deps)");
    gSimulator = std::make_unique<TChildProcess>();
    gSimulator->setStandardErrorFile(gLog, QIODevice::Append);
    if (!gSimulator->Start(SimulatorProgram())) throw std::runtime_error("no receiver simulator");
    gDevice = gSimulator->FirstLine();
    if (gDevice.isEmpty()) throw std::runtime_error("the receiver simulator did not start");
    for (const int baud : kReceiverSpeeds) {
      benchmark::RegisterBenchmark(("BM_FirstReading/" + std::to_string(baud)).c_str(),
                                   BM_FirstReading, baud)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(EnvInt("SATWATCHER_BENCH_ROUNDS", 5))
          ->ReportAggregatesOnly(true);
    }
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "app_process_bench: %s\n", e.what());
    gSimulator.reset();
    gDisplay.reset();
    return 1;
  }
  gSimulator.reset();
  gDisplay.reset();
  benchmark::Shutdown();
  return 0;
}
