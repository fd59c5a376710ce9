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
//   while polling, from the kernel's counters of each of its threads
//   (/proc/PID/task/*/sched), of the real program: in the default reading
//   on the simulator's old pair sent at once and on a real 600-baud line;
//   in the reading for any receiver (--any-receiver) at 9600 and 115200
//   baud, and on a silent line with polling off. The serial control's own
//   thread is counted apart too.
// - The same start-up and resident memory of the yardsticks the program's
//   figures are read against: the program's form, fonts and start-up without
//   its logic (app_bare_form, whose steps are clocked as the program's are),
//   and a bare Qt window with one Chinese label (app_bare_window).
// - The first position as a user meets it, in the reading for any receiver
//   at 4800, 9600, 38400 and 115200 baud, the speed found by the program:
//   a receiver already sending, the program started, "接收" pressed as soon
//   as the window shows, and the time from the start to the first reading
//   on the screen; beside gpsd's start to its first fix on the same
//   simulator, in the same rounds.
//
// SATWATCHER_BENCH_TICKS (default 100) and SATWATCHER_BENCH_IDLE_S (default
// 10) shorten the polling runs for a quick look, SATWATCHER_BENCH_ROUNDS
// (default 7) the rounds at each speed; SATWATCHER_BENCH_LOG names a file for
// the programs' output.
//
// To measure another build of the program with this harness (an older one,
// say), SATWATCHER_BENCH_PROGRAM names its satwatcher and
// SATWATCHER_BENCH_PROBE its app_startup_probe; the yardsticks stay this
// build's.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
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
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FormPlaces.h"
#include "ProcFigures.h"
#include "ProgramOnDisplay.h"
#include "Programs.h"
#include "ThreadFigures.h"

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The worst of the rounds, beside Google Benchmark's median.
double Worst(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// The line speeds the first position is taken at: the old receivers' and
// today's usual two, and the fastest.
constexpr int kFirstPositionSpeeds[] = {4800, 9600, 38400, 115200};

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

// What the program's threads did over the next `seconds`: all of them, and
// the program's own unnamed ones (the serial control's thread). They are read
// every 100 ms, so that one which ends on the way still counts, but for its
// last moments.
struct TSpan {
  TThreadSampler::TSums All, Line;
};

TSpan Watch(pid_t pid, double seconds) {
  TThreadSampler sampler(pid);
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::milliseconds(100), end - now));
    sampler.Sample();
  }
  return {sampler.All(), sampler.OwnUnnamed()};
}

// A simulated receiver on a line of its own, for as long as it lives:
// satwatcher-sim with `arguments`; Device() is empty when it did not start.
class TSimulatedReceiver {
 public:
  explicit TSimulatedReceiver(const QStringList& arguments) {
    sim_.setStandardErrorFile(gLog, QIODevice::Append);
    if (sim_.Start(SimulatorProgram(), arguments)) device_ = sim_.FirstLine();
  }
  const QString& Device() const { return device_; }

 private:
  TChildProcess sim_;
  QString device_;
};

// A receiver of today at `baud`, sending from the start.
QStringList OfToday(int baud) { return {QStringLiteral("--speed"), QString::number(baud)}; }

// The program on `device` with `arguments`: its resident memory after start
// and after polling, its CPU time and wake-ups with polling off and, unless
// `polling` is false, while polling, from /proc: all its threads, and apart
// the program's own unnamed ones (the serial control's thread, which reads
// the line in the reading for any receiver).
void MeasureMemoryAndCpu(benchmark::State& state, const QString& device,
                         const QStringList& arguments, bool polling = true) {
  const int ticks = polling ? EnvInt("SATWATCHER_BENCH_TICKS", 100) : 0;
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
    const TSpan idle = Watch(pid, idleSeconds);
    state.counters["rss_start_kib"] = static_cast<double>(atStart.TotalKiB);
    state.counters["rss_start_anon_kib"] = static_cast<double>(atStart.AnonKiB);
    state.counters["rss_start_file_kib"] = static_cast<double>(atStart.FileKiB);
    state.counters["idle_s"] = idleSeconds;
    state.counters["idle_cpu_ms"] = idle.All.CpuMs;
    state.counters["wakeups_idle_per_s"] = static_cast<double>(idle.All.Switches) / idleSeconds;
    state.counters["line_wakeups_idle_per_s"] =
        static_cast<double>(idle.Line.Switches) / idleSeconds;
    state.counters["ticks"] = ticks;
    if (!polling) {
      state.SetIterationTime(idleSeconds);
      continue;
    }

    if (!program.Click(ButtonCentre(QStringLiteral("Button1")))) {  // "接收"
      state.SkipWithError("xdotool could not press 接收");
      break;
    }
    Sleep(1.5);                            // the first tick comes one interval after the press
    const TSpan busy = Watch(pid, ticks);  // one tick a second
    if (program.Process().waitForFinished(0)) {
      const bool crashed = program.Process().exitStatus() == QProcess::CrashExit;
      state.SkipWithError(("the program ended while polling (" +
                           std::string(crashed ? "crashed" : "exit status ") +
                           (crashed ? "" : std::to_string(program.Process().exitCode())) + ")")
                              .c_str());
      break;
    }
    const TResident afterTicks = ResidentOf(pid);

    state.SetIterationTime(ticks);
    state.counters["rss_ticks_kib"] = static_cast<double>(afterTicks.TotalKiB);
    state.counters["rss_peak_kib"] = static_cast<double>(afterTicks.PeakKiB);
    state.counters["cpu_per_tick_ms"] = busy.All.CpuMs / ticks;
    state.counters["wakeups_polling_per_s"] = static_cast<double>(busy.All.Switches) / ticks;
    state.counters["line_wakeups_polling_per_s"] = static_cast<double>(busy.Line.Switches) / ticks;
  }
}

// The default reading on the simulator's old pair, sent at once each second.
void BM_ResidentMemoryAndCpu(benchmark::State& state) { MeasureMemoryAndCpu(state, gDevice, {}); }
BENCHMARK(BM_ResidentMemoryAndCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The default reading on a real 600-baud line: the old pair paced as the
// UART sends it, 60 characters a second, so that the line is never still
// for long.
void BM_DefaultAtLineRate(benchmark::State& state) {
  const TSimulatedReceiver receiver({QStringLiteral("--line-rate")});
  if (receiver.Device().isEmpty()) {
    state.SkipWithError("the receiver simulator did not start");
    return;
  }
  MeasureMemoryAndCpu(state, receiver.Device(), {});
}
BENCHMARK(BM_DefaultAtLineRate)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same for the reading for any receiver, on a receiver of today at
// `baud`, its speed found by the program: reads joined, every sentence of a
// second's set read, the line read on the serial control's own thread, also
// with polling off.
void BM_AnyReceiverMemoryAndCpu(benchmark::State& state, int baud) {
  const TSimulatedReceiver receiver(OfToday(baud));
  if (receiver.Device().isEmpty()) {
    state.SkipWithError("the receiver simulator did not start");
    return;
  }
  MeasureMemoryAndCpu(state, receiver.Device(), {QStringLiteral("--any-receiver")});
}
BENCHMARK_CAPTURE(BM_AnyReceiverMemoryAndCpu, 9600, 9600)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_AnyReceiverMemoryAndCpu, 115200, 115200)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The reading for any receiver with polling off on a silent line: a
// receiver that has not sent yet, so that the speed is still searched for.
// Only the line's thread has anything to do, and nothing comes to it.
void BM_AnyReceiverSilentLine(benchmark::State& state) {
  QStringList silent = OfToday(9600);
  silent << QStringLiteral("--after") << QStringLiteral("3600");
  const TSimulatedReceiver receiver(silent);
  if (receiver.Device().isEmpty()) {
    state.SkipWithError("the receiver simulator did not start");
    return;
  }
  MeasureMemoryAndCpu(state, receiver.Device(), {QStringLiteral("--any-receiver")}, false);
}
BENCHMARK(BM_AnyReceiverSilentLine)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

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

// A receiver of today at `baud` that is already sending, as a user meets
// one: started, and then left alone for a random 0.5 to 1.5 s, so that the
// reader starts anywhere in the receiver's second.
class TReceiverSending : public TSimulatedReceiver {
 public:
  TReceiverSending(int baud, std::mt19937& random) : TSimulatedReceiver(OfToday(baud)) {
    Sleep(std::uniform_real_distribution<double>(0.5, 1.5)(random));
  }
};

// Where a round of the first position failed; empty when it did not.
using TFailure = std::string;

// The labels that hold a reading: local time, hemisphere, satellites, fix
// state. The edit boxes are left out, as "接收" itself empties them.
const QStringList& ReadingLabels() {
  static const QStringList labels{QStringLiteral("Label5"), QStringLiteral("Label7"),
                                  QStringLiteral("Label9"), QStringLiteral("Label11")};
  return labels;
}

struct TFirstPosition {
  double FromStartMs = 0;  // the program started to the first reading shown
  double FromClickMs = 0;  // "接收" pressed to the same
};

// The program, started with --any-receiver on the receiver at `device`,
// from its start to its window first showing a reading: "接收" pressed as
// soon as the window is drawn with its placeholders, and the first of the
// reading labels then drawn otherwise, read from the X server's pixels
// every 5 ms.
std::optional<TFirstPosition> ProgramFirstPosition(xcb_connection_t* c, const QString& device,
                                                   TFailure& failure) {
  const QStringList& labels = ReadingLabels();
  TXWatch watch(gDisplay->Name());
  TChildProcess program;
  QProcessEnvironment env = gDisplay->Environment();
  env.insert(QStringLiteral("SATWATCHER_COM4"), device);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.setStandardOutputFile(gLog, QIODevice::Append);
  const Clock::time_point start = Clock::now();
  const QString other = qEnvironmentVariable("SATWATCHER_BENCH_PROGRAM");
  if (!program.Start(other.isEmpty() ? SatwatcherProgram() : other,
                     {QStringLiteral("--any-receiver")})) {
    failure = "the program did not start";
    return std::nullopt;
  }
  const std::optional<TXWatch::TShown> shown =
      watch.WaitShown(static_cast<pid_t>(program.processId()), std::chrono::seconds(30));
  if (!shown) {
    failure = "the window was not shown";
    return std::nullopt;
  }
  // The placeholders, once all are drawn: nothing reads before "接收".
  std::vector<QByteArray> placeholders;
  const auto drawn = [&] {
    placeholders.clear();
    for (const QString& label : labels) {
      placeholders.push_back(PixelsOf(c, shown->Window, FormPlace(label)));
    }
    return std::all_of(placeholders.begin(), placeholders.end(), HasInk);
  };
  while (!drawn()) {
    if (Clock::now() - shown->Drawn > std::chrono::seconds(10)) {
      failure = "the placeholders were not drawn";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const Clock::time_point pressed = Clock::now();
  const QPoint button = ButtonCentre(QStringLiteral("Button1"));
  if (!gDisplay->RunTool(
          QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(shown->Window),
           QString::number(button.x()), QString::number(button.y()), QStringLiteral("click"),
           QStringLiteral("1")})) {
    failure = "xdotool could not press 接收";
    return std::nullopt;
  }
  while (Clock::now() - pressed < std::chrono::seconds(60)) {
    for (qsizetype i = 0; i < labels.size(); ++i) {
      if (PixelsOf(c, shown->Window, FormPlace(labels[i])) != placeholders[i]) {
        const Clock::time_point read = Clock::now();
        return TFirstPosition{Ms(read - start), Ms(read - pressed)};
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  failure = "no reading within a minute of 接收";
  return std::nullopt;
}

// A TCP port of the loopback nobody listens on now; 0 when none was had.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

// A program of the system by its name, also where an administrator's
// programs are and a user's PATH does not reach; empty when missing.
QString SystemProgram(const QString& name) {
  QString found = QStandardPaths::findExecutable(name);
  if (found.isEmpty()) {
    found = QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
  }
  return found;
}

// Whether a line of gpsd's JSON is a position report with a fix, two- or
// three-dimensional.
bool IsFix(const QByteArray& line) {
  const QJsonObject report = QJsonDocument::fromJson(line).object();
  return report.value(QStringLiteral("class")).toString() == QStringLiteral("TPV") &&
         report.value(QStringLiteral("mode")).toInt() >= 2;
}

// gpsd, started afresh on the receiver at `device` (in the foreground, not
// waiting for a client, opening the line read-only, on a port of its own),
// from its start to the first position report with a fix that gpspipe -w
// prints; gpspipe is started with gpsd and again until gpsd takes it.
std::optional<double> GpsdFirstPosition(const QString& device, TFailure& failure) {
  static const QString gpsdProgram = SystemProgram(QStringLiteral("gpsd"));
  static const QString gpspipeProgram = SystemProgram(QStringLiteral("gpspipe"));
  if (gpsdProgram.isEmpty() || gpspipeProgram.isEmpty()) {
    failure = "gpsd or gpspipe is missing (tools/install-deps dev)";
    return std::nullopt;
  }
  const int port = FreePort();
  if (port == 0) {
    failure = "no free port for gpsd";
    return std::nullopt;
  }
  TChildProcess gpsd;
  gpsd.setProcessChannelMode(QProcess::MergedChannels);
  gpsd.setStandardOutputFile(gLog, QIODevice::Append);
  const Clock::time_point start = Clock::now();
  if (!gpsd.Start(gpsdProgram, {QStringLiteral("-N"), QStringLiteral("-n"), QStringLiteral("-b"),
                                QStringLiteral("-S"), QString::number(port), device})) {
    failure = "gpsd did not start";
    return std::nullopt;
  }
  const QString server = QStringLiteral("localhost:%1").arg(port);
  while (Clock::now() - start < std::chrono::seconds(60)) {
    TChildProcess pipe;
    pipe.setStandardErrorFile(gLog, QIODevice::Append);
    if (!pipe.Start(gpspipeProgram, {QStringLiteral("-w"), server})) {
      failure = "gpspipe did not start";
      return std::nullopt;
    }
    while (Clock::now() - start < std::chrono::seconds(60)) {
      if (pipe.canReadLine()) {
        if (IsFix(pipe.readLine())) return Ms(Clock::now() - start);
      } else if (!pipe.waitForReadyRead(100) && pipe.state() == QProcess::NotRunning) {
        break;  // gpsd did not listen yet
      }
    }
    if (gpsd.state() == QProcess::NotRunning) {
      failure = "gpsd ended";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  failure = "gpsd had no fix within a minute";
  return std::nullopt;
}

// The first position as a user meets it, in the reading for any receiver,
// the speed found by the program, beside gpsd's on the same simulated
// receiver: each round starts a receiver for the program and then another
// for gpsd (or the other way round, turning from round to round, so that a
// change in the machine's load falls on both alike), each already sending
// when its reader starts.
//
// Its time is the program's, start to the first reading shown; its
// counters: gpsd's start to its first fix (gpsd_ms) and the program's
// "接收" to its first reading (from_click_ms).
void BM_FirstReading(benchmark::State& state, int baud) {
  static std::mt19937 random{std::random_device{}()};
  static int round = 0;  // over the repetitions, each a call of its own
  xcb_connection_t* c = xcb_connect(gDisplay->Name().toLocal8Bit().constData(), nullptr);
  for (auto _ : state) {
    TFailure failure;
    std::optional<TFirstPosition> ours;
    std::optional<double> gpsd;
    for (int turn = 0; turn < 2 && failure.empty(); ++turn) {
      const TReceiverSending receiver(baud, random);
      if (receiver.Device().isEmpty()) {
        failure = "the receiver simulator did not start";
      } else if ((turn + round) % 2 == 0) {
        ours = ProgramFirstPosition(c, receiver.Device(), failure);
      } else {
        gpsd = GpsdFirstPosition(receiver.Device(), failure);
      }
    }
    ++round;
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    state.SetIterationTime(ours->FromStartMs / 1000.0);
    state.counters["from_click_ms"] = ours->FromClickMs;
    state.counters["gpsd_ms"] = *gpsd;
  }
  xcb_disconnect(c);
}

// gpsd with xgps, its viewer, on a receiver of today at `baud`: what the
// two cost together while they show it, beside the program's polling. gpsd
// is started as for the first position, xgps on its port once gpsd has a
// fix, and both are watched for as many seconds as the program's ticks
// (at most 30), after 3 s to settle. Counters per second of both processes'
// threads, and of gpsd's alone (gpsd_...).
void BM_GpsdWithXgps(benchmark::State& state, int baud) {
  const QString xgpsProgram = SystemProgram(QStringLiteral("xgps"));
  if (xgpsProgram.isEmpty()) {
    state.SkipWithError("xgps is missing (tools/install-deps dev)");
    return;
  }
  const int seconds = std::min(EnvInt("SATWATCHER_BENCH_TICKS", 100), 30);
  for (auto _ : state) {
    const TSimulatedReceiver receiver(OfToday(baud));
    TFailure failure;
    const int port = FreePort();
    TChildProcess gpsd;
    gpsd.setProcessChannelMode(QProcess::MergedChannels);
    gpsd.setStandardOutputFile(gLog, QIODevice::Append);
    if (receiver.Device().isEmpty() || port == 0 ||
        !gpsd.Start(SystemProgram(QStringLiteral("gpsd")),
                    {QStringLiteral("-N"), QStringLiteral("-n"), QStringLiteral("-b"),
                     QStringLiteral("-S"), QString::number(port), receiver.Device()})) {
      state.SkipWithError("the receiver or gpsd did not start");
      break;
    }
    TChildProcess xgps;
    xgps.setProcessEnvironment(gDisplay->Environment());
    xgps.setProcessChannelMode(QProcess::MergedChannels);
    xgps.setStandardOutputFile(gLog, QIODevice::Append);
    if (!xgps.Start(xgpsProgram, {QStringLiteral("localhost:%1").arg(port)})) {
      state.SkipWithError("xgps did not start");
      break;
    }
    Sleep(3.0);
    if (xgps.state() == QProcess::NotRunning || gpsd.state() == QProcess::NotRunning) {
      state.SkipWithError("gpsd or xgps ended");
      break;
    }
    TThreadSampler gpsdThreads(static_cast<pid_t>(gpsd.processId()));
    TThreadSampler xgpsThreads(static_cast<pid_t>(xgps.processId()));
    for (int tenth = 0; tenth < seconds * 10; ++tenth) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      gpsdThreads.Sample();
      xgpsThreads.Sample();
    }
    const TThreadSampler::TSums ofGpsd = gpsdThreads.All();
    const TThreadSampler::TSums ofXgps = xgpsThreads.All();
    state.SetIterationTime(seconds);
    state.counters["seconds"] = seconds;
    state.counters["cpu_per_s_ms"] = (ofGpsd.CpuMs + ofXgps.CpuMs) / seconds;
    state.counters["wakeups_per_s"] =
        static_cast<double>(ofGpsd.Switches + ofXgps.Switches) / seconds;
    state.counters["gpsd_cpu_per_s_ms"] = ofGpsd.CpuMs / seconds;
    state.counters["gpsd_wakeups_per_s"] = static_cast<double>(ofGpsd.Switches) / seconds;
  }
}
BENCHMARK_CAPTURE(BM_GpsdWithXgps, 9600, 9600)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_GpsdWithXgps, 115200, 115200)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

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
    for (const int baud : kFirstPositionSpeeds) {
      benchmark::RegisterBenchmark(("BM_FirstReading/" + std::to_string(baud)).c_str(),
                                   BM_FirstReading, baud)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(EnvInt("SATWATCHER_BENCH_ROUNDS", 7))
          ->ComputeStatistics("max", Worst)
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
