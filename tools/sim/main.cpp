// satwatcher-sim: plays a GPS receiver on a serial line for demos and tests.
//
// Opens a pseudo-terminal, prints the device path of its other end on the
// first line of standard output, then sends a GGA and an RMC sentence every
// second for a position that circles slowly near Taipei; or, at a speed, what
// a GNSS receiver of today sends of its fix and its sky, as its UART puts it
// on the line.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "Line.h"
#include "Pacing.h"
#include "ReceiverSpeeds.h"
#include "Replay.h"
#include "Sentences.h"
#include "Source.h"
#include "Stop.h"
#include "TodaysReceiver.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: satwatcher-sim [--speed N [--cold-start[=SECONDS]] | --line-rate]\n"
    "                      [--ascii-noise] [--replay FILE [--once]] [--device PATH]\n"
    "                      [--after SECONDS]\n"
    "\n"
    "Plays a GPS receiver: sends a GGA and an RMC sentence at each whole second.\n"
    "Prints the device to read on the first line of its output.\n"
    "\n"
    "  --speed N       play a GNSS receiver of today on a line at N baud (600, 1200,\n"
    "                  2400, 4800, 9600, 19200, 38400, 57600 or 115200): its UART's\n"
    "                  N/10 characters a second: RMC, VTG, GGA, a GSA for each system,\n"
    "                  a GSV group for each system and signal (GPS, GLONASS, Galileo,\n"
    "                  BeiDou) and GLL; RMC and GGA every second, the rest spread over\n"
    "                  seconds within 85% of the line; a reader set to another speed\n"
    "                  gets noise\n"
    "  --cold-start[=SECONDS]\n"
    "                  with --speed: no fix for the first SECONDS (20) while the\n"
    "                  satellites are found and their signals rise, then a 2D fix\n"
    "                  for 4 seconds, then 3D\n"
    "  --ascii-noise   with --speed or --line-rate: noise below 0x80 only\n"
    "  --line-rate     the GGA and RMC pair on a line at 600 baud, as --speed 600 paces\n"
    "                  it: a pair then takes over two seconds, and goes out every third\n"
    "                  second\n"
    "  --replay FILE   send the lines of a recorded log, two lines a second; with\n"
    "                  --speed, back to back at that speed\n"
    "  --once          with --replay: end after the last line instead of starting over\n"
    "  --device PATH   write to this existing device instead of a new pseudo-terminal\n"
    "  --after SECONDS send nothing for this long after printing the device, so that\n"
    "                  a reader started then reads it from the start\n";

struct TOptions {
  long Speed = 0;  // a receiver of today at this speed; 0 for one of old
  bool AsciiNoise = false;
  bool LineRate = false;
  bool Once = false;
  std::string ReplayFile;
  std::string Device;
  double After = 0;
  int ColdStart = 0;  // seconds without a fix at the start; 0 for a fix at once
};

// "--cold-start" or "--cold-start=SECONDS"; false for another option.
bool ParseColdStart(std::string_view arg, int& seconds, bool& valid) {
  constexpr std::string_view kName = "--cold-start";
  if (arg.substr(0, kName.size()) != kName) return false;
  arg.remove_prefix(kName.size());
  seconds = 20;
  valid = true;
  if (arg.empty()) return true;
  if (arg.front() != '=') return false;
  arg.remove_prefix(1);
  const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), seconds);
  valid = error == std::errc() && end == arg.data() + arg.size() && seconds >= 1 && seconds <= 3600;
  return true;
}

bool ParseSpeed(std::string_view text, long& speed) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
  return error == std::errc() && end == text.data() + text.size() && IsReceiverSpeed(speed);
}

bool ParseArgs(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--line-rate") {
      options.LineRate = true;
    } else if (arg == "--ascii-noise") {
      options.AsciiNoise = true;
    } else if (arg == "--once") {
      options.Once = true;
    } else if ((arg == "--replay" || arg == "--device") && i + 1 < argc) {
      (arg == "--replay" ? options.ReplayFile : options.Device) = argv[++i];
    } else if (arg == "--after" && i + 1 < argc) {
      char* end = nullptr;
      options.After = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(options.After >= 0 && options.After <= 3600)) {
        std::fprintf(stderr, "satwatcher-sim: --after takes seconds from 0 to 3600, not '%s'\n",
                     argv[i]);
        return false;
      }
    } else if (arg == "--speed" && i + 1 < argc) {
      if (!ParseSpeed(argv[++i], options.Speed)) {
        std::fprintf(stderr, "satwatcher-sim: --speed takes a speed --help lists, not '%s'\n",
                     argv[i]);
        return false;
      }
    } else if (bool valid = false; ParseColdStart(arg, options.ColdStart, valid)) {
      if (!valid) {
        std::fprintf(stderr,
                     "satwatcher-sim: --cold-start takes seconds from 1 to 3600, not '%s'\n",
                     argv[i]);
        return false;
      }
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
  if (options.LineRate && options.Speed != 0) {
    std::fprintf(stderr, "satwatcher-sim: --line-rate goes without --speed\n");
    return false;
  }
  if (options.AsciiNoise && options.Speed == 0 && !options.LineRate) {
    std::fprintf(stderr, "satwatcher-sim: --ascii-noise goes with --speed or --line-rate\n");
    return false;
  }
  if (options.ColdStart != 0 && (options.Speed == 0 || !options.ReplayFile.empty())) {
    std::fprintf(stderr, "satwatcher-sim: --cold-start goes with --speed and without --replay\n");
    return false;
  }
  return true;
}

// The circling fix, the receiver of today at a speed, or the recorded log
// when there is one; null when the log cannot be read.
std::unique_ptr<TSource> OpenSource(const TOptions& options) {
  if (options.ReplayFile.empty() && options.Speed != 0) {
    return std::make_unique<TTodaysReceiver>(options.Speed, options.ColdStart);
  }
  if (options.ReplayFile.empty()) return std::make_unique<TCirclingFix>(MakeFixPair);
  return TReplay::Open(options.ReplayFile, options.Once);
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return 2;
  const std::unique_ptr<TSource> source = OpenSource(options);
  if (source == nullptr) return 1;

  CatchStopSignals();
  // --line-rate is the line of --speed 600 under the receiver of old.
  const bool paced = options.LineRate || options.Speed != 0;
  const long baud = options.Speed != 0 ? options.Speed : 600;
  TLine line;
  if (!line.Open(options.Device, baud)) return 1;
  std::printf("%s\n", line.Path().c_str());
  std::fflush(stdout);
  if (!SleepFor(options.After)) {
    line.Close();
    return 0;
  }

  TUartLine uart(line, baud, options.AsciiNoise);
  const TSend send = [&](std::string_view bytes) {
    return paced ? uart.Send(bytes) : line.Send(bytes);
  };
  // A log at a speed goes back to back; anything else starts on a whole
  // second of the clock the sentences carry, the first the line is free at.
  const bool backToBack = options.Speed != 0 && !options.ReplayFile.empty();
  int status = 0;
  while (backToBack ? !StopAsked() : SleepUntilNextWholeSecond()) {
    line.TidyAfterReaders();
    const TSource::TOutcome outcome = source->SendNextSecond(send);
    if (outcome == TSource::TOutcome::Failed) status = 1;
    if (outcome != TSource::TOutcome::More) break;
  }
  line.Close();
  return status;
}
