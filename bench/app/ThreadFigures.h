#pragma once

// The kernel's counters of each thread of a running process, read from
// /proc/PID/task/TID: its name, its context switches (voluntary and not) and
// its CPU time. The scheduler's statistics (sched) give the CPU time to the
// nanosecond; where the kernel keeps none, status and stat give the same
// switches and the CPU time in clock ticks.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "ProcFigures.h"

struct TThreadFigures {
  std::string Name;  // comm: a thread not named by its maker has the program's
  long Switches = 0;
  double CpuMs = 0;
};

namespace thread_figures {

// "key   :   value" lines of a sched file, by key.
inline std::map<std::string, std::string> SchedFields(const std::filesystem::path& file) {
  std::map<std::string, std::string> fields;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream key(line.substr(0, colon));
    std::istringstream value(line.substr(colon + 1));
    std::string k, v;
    key >> k;
    value >> v;
    if (!k.empty() && !v.empty()) fields[k] = v;
  }
  return fields;
}

// What status and stat say where there is no sched file; false when the
// thread is gone.
inline bool FromStatusAndStat(const std::filesystem::path& task, TThreadFigures& figures) {
  const std::optional<long> switches = StatusSwitches(task);
  const bool read = switches.has_value();
  figures.Switches += switches.value_or(0);
  std::string line;
  std::ifstream stat(task / "stat");
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');  // the name may hold blanks
  if (end == std::string::npos) return false;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  long ticks = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  figures.CpuMs = 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return read;
}

}  // namespace thread_figures

// Each thread of process `pid` now, by thread id; a thread that ends while
// it is read is left out.
inline std::map<pid_t, TThreadFigures> ThreadFiguresOf(pid_t pid) {
  std::map<pid_t, TThreadFigures> threads;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    TThreadFigures figures;
    std::ifstream comm(task.path() / "comm");
    if (!std::getline(comm, figures.Name)) continue;
    const std::map<std::string, std::string> sched =
        thread_figures::SchedFields(task.path() / "sched");
    const auto switches = sched.find("nr_switches");
    const auto runtime = sched.find("se.sum_exec_runtime");  // in ms
    if (switches != sched.end() && runtime != sched.end()) {
      figures.Switches = std::stol(switches->second);
      figures.CpuMs = std::stod(runtime->second);
    } else if (!thread_figures::FromStatusAndStat(task.path(), figures)) {
      continue;
    }
    threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = figures;
  }
  return threads;
}

// A process's threads watched over a span: Sample() now and then, and the
// sums since the first sample of the threads a group takes. A thread that
// ends counts up to its last sample; one that starts, from nothing.
class TThreadSampler {
 public:
  explicit TThreadSampler(pid_t pid) : pid_(pid) {
    for (const auto& [thread, figures] : ThreadFiguresOf(pid_)) {
      threads_[thread] = TSeen{figures, figures};
    }
  }

  void Sample() {
    for (const auto& [thread, figures] : ThreadFiguresOf(pid_)) {
      const auto [seen, fresh] = threads_.try_emplace(thread);
      if (fresh) {
        seen->second.First.Name = figures.Name;
      } else if (figures.Switches < seen->second.Last.Switches) {
        // A new thread under an ended one's id.
        ended_.push_back(seen->second);
        seen->second = TSeen{};
        seen->second.First.Name = figures.Name;
      }
      seen->second.Last = figures;  // its name too, which a thread may set late
    }
  }

  struct TSums {
    long Switches = 0;
    double CpuMs = 0;
  };

  // All threads.
  TSums All() const {
    return Sums([](pid_t, const std::string&) { return true; });
  }

  // The threads the program made itself and left unnamed: they bear the
  // program's own name, as its main thread does, which is not counted among
  // them. Qt's threads and the libraries' are named by their makers.
  TSums OwnUnnamed() const {
    const auto main = threads_.find(pid_);
    const std::string name = main != threads_.end() ? main->second.Last.Name : std::string();
    return Sums([this, name](pid_t thread, const std::string& threadName) {
      return thread != pid_ && threadName == name;
    });
  }

 private:
  struct TSeen {
    TThreadFigures First, Last;
  };

  template <class In>
  TSums Sums(In in) const {
    TSums sums;
    const auto add = [&](pid_t thread, const TSeen& seen) {
      if (!in(thread, seen.Last.Name)) return;
      sums.Switches += seen.Last.Switches - seen.First.Switches;
      sums.CpuMs += seen.Last.CpuMs - seen.First.CpuMs;
    };
    for (const auto& [thread, seen] : threads_) add(thread, seen);
    for (const TSeen& seen : ended_) add(0, seen);
    return sums;
  }

  pid_t pid_;
  std::map<pid_t, TSeen> threads_;
  std::vector<TSeen> ended_;
};
