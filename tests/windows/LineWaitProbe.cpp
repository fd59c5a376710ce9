// The serial device's wait on COM4, timed from the inside: opens the port,
// says "ready", waits on the line once for `most` milliseconds (Cancel
// called from another thread `cancel` milliseconds in, when given), and
// prints how long the wait took and what the next Read found, as JSON.
//
//   line_wait_probe.exe <most> [<cancel>]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include "Win32SerialDevice.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::chrono::milliseconds most(std::atoi(argv[1]));
  const int cancel = argc > 2 ? std::atoi(argv[2]) : -1;
  TWin32SerialDevice device;
  try {
    device.Open("COM4", TLineSettings{});
  } catch (const std::exception& failure) {
    std::printf("{\"failed\": \"%s\"}\n", failure.what());
    return 1;
  }
  std::thread canceller;
  std::printf("ready\n");
  std::fflush(stdout);
  const auto started = std::chrono::steady_clock::now();
  if (cancel >= 0) {
    canceller = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(cancel));
      device.Cancel();
    });
  }
  device.WaitForLine(most);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  if (canceller.joinable()) canceller.join();
  std::string read;
  const auto lost = device.Read(read);
  std::printf("{\"waited\": %lld, \"read\": %zu, \"lost\": %s}\n",
              static_cast<long long>(waited.count()), read.size(), lost ? "true" : "false");
  return 0;
}
