// What reading a source costs the program: the serial control reading on its
// own thread, as for any receiver, with one read a second as the tick makes
// it, for a pseudo-terminal at 115200 baud and for a TCP server on loopback
// sending the same 11520 bytes a second. A writer in this process paces the
// receiver's sentences in 2 ms steps; its own CPU time and wake-ups are taken
// out. Prints one table: CPU a second (the reads and the tick's read) and
// wake-ups a second of the program's threads.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ReceiverPort.h"
#include "SerialControl.h"
#include "SocketDevice.h"
#include "TerminalDevice.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSeconds = 10;
constexpr long kBytesPerSecond = 115200 / 10;
constexpr auto kStep = 2ms;

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Context switches of every thread of this process, from the system's count.
long Switches() {
  long sum = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        sum += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return sum;
}

const std::string kSecond =
    "$GNRMC,033000.00,A,2503.10000,N,12134.50000,E,0.012,,120524,,,A*6A\r\n"
    "$GNGGA,033000.00,2503.10000,N,12134.50000,E,1,12,0.80,50.0,M,15.0,M,,*7B\r\n"
    "$GPGSV,4,1,14,02,05,307,,03,21,174,29,04,12,038,23,06,07,270,06*7E\r\n";

struct TFigures {
  double CpuMsPerSecond = 0;
  double WakeUpsPerSecond = 0;
};

// `write` puts bytes on the source; the control reads through `device`.
TFigures Measure(std::unique_ptr<TSerialDevice> device, std::int32_t baud,
                 const std::function<void()>& connect,
                 const std::function<bool(std::string_view)>& write) {
  TSerialControl comm(std::move(device));
  SetUpAnyReceiverPort(comm, baud);
  connect();
  std::atomic<bool> stop = false;
  double writerCpu = 0;
  long writerSwitches = 0;
  std::thread writer([&] {
    std::string stream;
    auto next = std::chrono::steady_clock::now();
    const long perStep = kBytesPerSecond * 2 / 1000;
    while (!stop) {
      while (stream.size() < static_cast<std::size_t>(perStep)) stream += kSecond;
      const std::string_view due = stream;
      if (!write(due.substr(0, static_cast<std::size_t>(perStep)))) break;
      stream.erase(0, static_cast<std::size_t>(perStep));
      next += kStep;
      std::this_thread::sleep_until(next);
    }
    writerCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    writerSwitches = usage.ru_nvcsw + usage.ru_nivcsw;
  });
  std::this_thread::sleep_for(2s);  // the control settles
  const double cpuBefore = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
  const long switchesBefore = Switches();
  std::size_t read = 0;
  for (int i = 0; i < kSeconds; ++i) {
    std::this_thread::sleep_for(1s);
    read += comm.ReceivedData().size();
  }
  const double cpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
  const long switches = Switches() - switchesBefore;
  stop = true;
  writer.join();
  if (read == 0) std::fprintf(stderr, "nothing was read\n");
  // The writer's own share: all its time in the window measured, closely
  // enough, since it ran at an even pace from start to end.
  const double share = static_cast<double>(kSeconds) / (kSeconds + 2);
  return {(cpu - writerCpu * share) / kSeconds,
          (static_cast<double>(switches) - static_cast<double>(writerSwitches) * share) / kSeconds};
}

}  // namespace

int main() {
  int master = -1;
  int slave = -1;
  char name[256] = {};
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  // The control opens port 4's device: the pseudo-terminal, by its name.
  ::setenv("SATWATCHER_COM4", name, 1);
  const TFigures line = Measure(
      std::make_unique<TTerminalDevice>(), 115200, [] {},
      [&](std::string_view bytes) { return ::write(master, bytes.data(), bytes.size()) >= 0; });

  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0) {
    return 1;
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  int client = -1;
  const TFigures tcp = Measure(
      std::make_unique<TSocketDevice>(TSourceChoice::TKind::Tcp,
                                      TNetworkAddress{"127.0.0.1", ntohs(address.sin_port)}),
      0, [&] { client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); },
      [&](std::string_view bytes) {
        return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0;
      });

  std::printf("| source, 11520 bytes a second | CPU a second (ms) | wake-ups a second |\n");
  std::printf("|---|---|---|\n");
  std::printf("| pseudo-terminal at 115200 baud | %.2f | %.1f |\n", line.CpuMsPerSecond,
              line.WakeUpsPerSecond);
  std::printf("| TCP on loopback | %.2f | %.1f |\n", tcp.CpuMsPerSecond, tcp.WakeUpsPerSecond);
  ::close(client);
  ::close(listener);
  ::close(master);
  ::close(slave);
  return 0;
}
