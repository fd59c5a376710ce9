// The real program, measured from outside on the X server named by DISPLAY
// (tools/bench starts a virtual one), reading the receiver simulator.
//
// - Start-up: from just before the program is started to its window first
//   shown, which is taken as the first drawing into the window after it is
//   mapped, as the X server reports it (DAMAGE extension): the moment its
//   controls are on the screen. The time it was mapped is reported too.
// - Resident memory after start and after polling, CPU time while idle
//   (polling off) and per tick while polling, from /proc.
//
// SATWATCHER_BENCH_TICKS (default 100) and SATWATCHER_BENCH_IDLE_S (default
// 10) shorten the polling run for a quick look.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProcFigures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Starts a program with the current environment plus `extra` (NAME=value),
// its output going to `logFile`, or its standard output to `out` if given.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
            const std::string& logFile, int out = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp, args;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

void Terminate(pid_t pid) {
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The receiver simulator, for as long as the benchmarks run.
class TSimulator {
 public:
  TSimulator() {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // also when the benchmark dies
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(SATWATCHER_SIM_PATH, SATWATCHER_SIM_PATH, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') Device += c;
    ::close(out[0]);
    if (Device.empty()) throw std::runtime_error("the receiver simulator did not start");
  }
  ~TSimulator() { Terminate(pid_); }
  TSimulator(const TSimulator&) = delete;
  TSimulator& operator=(const TSimulator&) = delete;

  std::string Device;

 private:
  pid_t pid_ = -1;
};

std::unique_ptr<TSimulator> gSimulator;
std::string gLog;

// Watches the X server for top-level windows being created, mapped and drawn.
class TXWatch {
 public:
  TXWatch() {
    c_ = xcb_connect(nullptr, nullptr);
    if (const int error = xcb_connection_has_error(c_)) {
      xcb_disconnect(c_);
      throw std::runtime_error("cannot connect to the X server in DISPLAY (error " +
                               std::to_string(error) + ")");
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

pid_t StartProgram() {
  return Spawn({SATWATCHER_PATH}, {"SATWATCHER_COM4=" + gSimulator->Device}, gLog);
}

void BM_StartUpToWindowShown(benchmark::State& state) {
  TXWatch watch;
  double mappedMs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartProgram();
    const std::optional<TXWatch::TShown> shown = watch.WaitShown(pid, std::chrono::seconds(30));
    Terminate(pid);
    if (!shown) {
      state.SkipWithError("the window was not shown");
      break;
    }
    state.SetIterationTime(Ms(shown->Drawn - start) / 1000.0);
    mappedMs += Ms(shown->Mapped - start);
  }
  state.counters["mapped_ms"] = benchmark::Counter(mappedMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpToWindowShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

// The same start-up, step by step, in a harness that runs the program's
// entry with a clock read between the steps (see StartUpProbe.cpp). Each
// counter is one step's milliseconds; the time is the harness's total.
void BM_StartUpSteps(benchmark::State& state) {
  std::map<std::string, double> sums;
  for (auto _ : state) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long spawned = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    const pid_t pid = Spawn({SATWATCHER_PROBE_PATH},
                            {"SATWATCHER_COM4=" + gSimulator->Device,
                             "SATWATCHER_PROBE_SPAWNED_NS=" + std::to_string(spawned)},
                            gLog, out[1]);
    ::close(out[1]);
    std::string text;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::map<std::string, double> steps;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::size_t blank = line.rfind(' ');
      if (blank != std::string::npos)
        steps[line.substr(0, blank)] = std::atof(line.c_str() + blank);
      start = end + 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || steps.count("total") == 0) {
      state.SkipWithError("the start-up harness failed");
      break;
    }
    state.SetIterationTime(steps["total"] / 1000.0);
    for (const auto& [step, ms] : steps) {
      if (step != "total") sums[step + "_ms"] += ms;
    }
  }
  for (const auto& [name, sum] : sums) {
    state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_StartUpSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Presses "接收" as a user would.
bool PressReceive(xcb_window_t window) {
  const std::string command =
      "xdotool mousemove --window " + std::to_string(window) + " 110 260 click 1 >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void BM_ResidentMemoryAndCpu(benchmark::State& state) {
  const int ticks = EnvInt("SATWATCHER_BENCH_TICKS", 100);
  const int idleSeconds = EnvInt("SATWATCHER_BENCH_IDLE_S", 10);
  for (auto _ : state) {
    TXWatch watch;
    const pid_t pid = StartProgram();
    const std::optional<TXWatch::TShown> shown = watch.WaitShown(pid, std::chrono::seconds(30));
    if (!shown) {
      Terminate(pid);
      state.SkipWithError("the window was not shown");
      break;
    }
    Sleep(1.0);  // the window settles: the frame is sized, the first events are handled
    const TResident atStart = ResidentOf(pid);

    const double idle0 = CpuMsOf(pid);
    Sleep(idleSeconds);
    const double idleMs = CpuMsOf(pid) - idle0;

    if (!PressReceive(shown->Window)) {
      Terminate(pid);
      state.SkipWithError("xdotool could not press 接收");
      break;
    }
    Sleep(1.5);  // the first tick comes one interval after the press
    const double polling0 = CpuMsOf(pid);
    Sleep(ticks);  // one tick a second
    const double pollingMs = CpuMsOf(pid) - polling0;
    const TResident afterTicks = ResidentOf(pid);
    Terminate(pid);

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
  }
}
BENCHMARK(BM_ResidentMemoryAndCpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr,
                 "app_process_bench needs an X server in DISPLAY (tools/bench starts one)\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const char* log = std::getenv("SATWATCHER_BENCH_LOG");
  gLog = log != nullptr ? log : "/dev/null";
  try {
    gSimulator = std::make_unique<TSimulator>();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "app_process_bench: %s\n", e.what());
    gSimulator.reset();
    return 1;
  }
  gSimulator.reset();
  benchmark::Shutdown();
  return 0;
}
