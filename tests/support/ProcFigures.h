#pragma once

// Figures of a running process as the kernel keeps them in /proc: resident
// memory (split into what the process allocated and what it maps from files
// such as libraries and fonts), CPU time used and its threads' context
// switches; and this process's heap as the C library counts it.

#include <malloc.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

struct TResident {
  long TotalKiB = -1;  // VmRSS
  long AnonKiB = -1;   // RssAnon: heap, stacks, private writes
  long FileKiB = -1;   // RssFile: pages of mapped files (code, data, fonts)
  long PeakKiB = -1;   // VmHWM
};

inline TResident ResidentOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  TResident r;
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = -1;
    fields >> key >> value;
    if (key == "VmRSS:") r.TotalKiB = value;
    if (key == "RssAnon:") r.AnonKiB = value;
    if (key == "RssFile:") r.FileKiB = value;
    if (key == "VmHWM:") r.PeakKiB = value;
  }
  return r;
}

// User and system CPU time of a process so far, in milliseconds (the kernel
// counts in clock ticks, 10 ms here).
inline double CpuMsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');  // the command name may hold blanks
  if (end == std::string::npos) return -1;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A thread's context switches, voluntary and not, from its status file in
// /proc/PID/task; nothing when the thread is gone.
inline std::optional<long> StatusSwitches(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  std::optional<long> sum;
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
      sum = sum.value_or(0) + value;
    }
  }
  return sum;
}

// Bytes the heap has handed out and not got back, in this process.
inline std::size_t HeapInUse() { return mallinfo2().uordblks; }
