// satwatcher-sim: plays a GPS receiver on a serial line for demos and tests.
//
// Opens a pseudo-terminal, prints the device path of its other end on the
// first line of standard output, then sends a GGA and an RMC sentence every
// second for a position that circles slowly near Taipei.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "Line.h"
#include "Pacing.h"
#include "Replay.h"
#include "Sentences.h"
#include "Source.h"
#include "Stop.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: satwatcher-sim [--line-rate] [--replay FILE [--once]] [--device PATH]\n"
    "\n"
    "Plays a GPS receiver: sends a GGA and an RMC sentence at each whole second.\n"
    "Prints the device to read on the first line of its output.\n"
    "\n"
    "  --line-rate     pace the bytes at 600 baud (60 characters a second): a pair\n"
    "                  then takes over two seconds, and goes out every third second\n"
    "  --replay FILE   send the lines of a recorded log, two lines at a time\n"
    "  --once          with --replay: end after the last line instead of starting over\n"
    "  --device PATH   write to this existing device instead of a new pseudo-terminal\n";

struct TOptions {
  bool LineRate = false;
  bool Once = false;
  std::string ReplayFile;
  std::string Device;
};

bool ParseArgs(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--line-rate") {
      options.LineRate = true;
    } else if (arg == "--once") {
      options.Once = true;
    } else if ((arg == "--replay" || arg == "--device") && i + 1 < argc) {
      (arg == "--replay" ? options.ReplayFile : options.Device) = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "satwatcher-sim: unknown or incomplete option '%s'\n\n", argv[i]);
      std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
      return false;
    }
  }
  if (options.Once && options.ReplayFile.empty()) {
    std::fprintf(stderr, "satwatcher-sim: --once goes with --replay\n");
    return false;
  }
  return true;
}

// The circling fix, or the recorded log when there is one; null when the log
// cannot be read.
std::unique_ptr<TSource> OpenSource(const TOptions& options) {
  if (options.ReplayFile.empty()) return std::make_unique<TCirclingFix>();
  return TReplay::Open(options.ReplayFile, options.Once);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return 2;
  const std::unique_ptr<TSource> source = OpenSource(options);
  if (source == nullptr) return 1;

  CatchStopSignals();
  TLine line;
  if (!line.Open(options.Device)) return 1;
  std::printf("%s\n", line.Path().c_str());
  std::fflush(stdout);

  const TSend send = [&](std::string_view bytes) {
    return SendPaced(line, bytes, options.LineRate);
  };
  int status = 0;
  // Each second starts on a whole second of the clock the sentences carry.
  while (SleepUntilNextWholeSecond()) {
    line.TidyAfterReaders();
    const TSource::TOutcome outcome = source->SendNextSecond(send);
    if (outcome == TSource::TOutcome::Failed) status = 1;
    if (outcome != TSource::TOutcome::More) break;
  }
  line.Close();
  return status;
}
