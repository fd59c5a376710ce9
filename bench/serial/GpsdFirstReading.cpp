// Time from start to the first position read through gpsd, beside gpsd's
// own client: satwatcher-sim plays a receiver at 9600 baud into a
// pseudo-terminal, gpsd holds it on a port of its own, and each run starts
// either the program's reading (the serial control on gpsd, read as the tick
// reads it, four times a second here, decoded by the reading for any
// receiver) or `gpspipe -w` until it prints a TPV with a latitude, each run
// at another point of the receiver's second. Prints one
// table of medians and worst over the runs. Arguments: the simulator, and
// optionally the number of runs (7).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverPort.h"
#include "SentenceReader.h"
#include "SerialControl.h"
#include "SocketDevice.h"

namespace {

using namespace std::chrono_literals;
using TClockNow = std::chrono::steady_clock;

// Starts `argv`, its standard output to a pipe when `out` is given.
pid_t Start(const std::vector<std::string>& arguments, int* out = nullptr) {
  int fds[2] = {-1, -1};
  if (out != nullptr && ::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (out != nullptr) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (out != nullptr) {
    ::close(fds[1]);
    *out = fds[0];
  }
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

std::uint16_t FreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return bound ? ntohs(address.sin_port) : 0;
}

double ProgramSeconds(std::uint16_t port) {
  const auto start = TClockNow::now();
  TSerialControl comm(std::make_unique<TSocketDevice>(TSourceChoice::TKind::Gpsd,
                                                      TNetworkAddress{"127.0.0.1", port}));
  SetUpAnyReceiverPort(comm, 0);
  TSentenceReader reader;
  while (TClockNow::now() - start < 60s) {
    if (reader.Read(comm.ReceivedData()).Longitude) {
      return std::chrono::duration<double>(TClockNow::now() - start).count();
    }
    std::this_thread::sleep_for(250ms);
  }
  return -1;
}

double GpspipeSeconds(std::uint16_t port) {
  const auto start = TClockNow::now();
  int out = -1;
  const pid_t pid = Start({"gpspipe", "-w", "127.0.0.1:" + std::to_string(port)}, &out);
  std::string seen;
  char chunk[4096];
  double seconds = -1;
  for (ssize_t got = 0; (got = ::read(out, chunk, sizeof chunk)) > 0;) {
    seen.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end = 0; (end = seen.find('\n')) != std::string::npos;
         seen.erase(0, end + 1)) {
      const std::string line = seen.substr(0, end);
      if (line.find("\"class\":\"TPV\"") != std::string::npos &&
          line.find("\"lat\":") != std::string::npos) {
        seconds = std::chrono::duration<double>(TClockNow::now() - start).count();
        break;
      }
    }
    if (seconds >= 0) break;
  }
  ::close(out);
  End(pid);
  return seconds;
}

void Row(const char* who, std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  std::printf("| %s | %.2f s | %.2f s |\n", who, runs[runs.size() / 2], runs.back());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SATWATCHER-SIM [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  int simOut = -1;
  const pid_t sim = Start({argv[1], "--speed", "9600"}, &simOut);
  std::string line;
  for (char c = 0; ::read(simOut, &c, 1) == 1 && c != '\n';) line += c;
  const std::uint16_t port = FreePort();
  const pid_t gpsd = Start({"gpsd", "-N", "-n", "-S", std::to_string(port), line});
  std::this_thread::sleep_for(2s);  // gpsd listens and has the receiver

  std::vector<double> program;
  std::vector<double> gpspipe;
  // Each run starts at another point of the receiver's second, the same
  // for both, so that neither is always started just after a burst.
  const auto phase = [&](int i) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(1000 + 1000 * i / runs) -
        std::chrono::duration_cast<std::chrono::milliseconds>(TClockNow::now().time_since_epoch()) %
            1000);
  };
  for (int i = 0; i < runs; ++i) {
    phase(i);
    program.push_back(ProgramSeconds(port));
    phase(i);
    gpspipe.push_back(GpspipeSeconds(port));
  }
  std::printf("| through gpsd, 9600-baud receiver | median | worst |\n|---|---|---|\n");
  Row("the program's reading (--gpsd)", program);
  Row("gpspipe -w, first TPV with a position", gpspipe);
  End(gpsd);
  End(sim);
  return 0;
}
