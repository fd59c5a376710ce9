#pragma once

// The command line both programs take: the reading, the line's speed, the
// receiver's device or another source in its place, and a recording.
//
//   satwatcher [--any-receiver] [--speed auto|N] [--port NAME]
//              [--gpsd [HOST[:PORT]] | --tcp HOST:PORT | --udp [ADDRESS:]PORT
//               | --replay FILE] [--record FILE] [--help]

#include <string>
#include <string_view>
#include <vector>

#include "ReadingOptions.h"

struct TCommandLine {
  TReadingOptions Options;
  bool Help = false;
  // Why the command line is not taken, in one line that names the option;
  // empty when it is.
  std::string Error;
};

// Options the platform's toolkit takes itself, passed over here: `Flags`
// alone ("-iconic"), and `WithValue` with the argument after them
// ("-platform offscreen"); a name in WithValue that ends in "=" takes what
// follows it in the same argument ("-style=fusion"). Each is also taken
// with two dashes ("--platform offscreen"), as the toolkit takes them.
struct TPlatformOptions {
  std::vector<std::string_view> Flags;
  std::vector<std::string_view> WithValue;
};

// `arguments` without the program's name. --port, --speed, --record and the
// source may each be given once, or again with the same value; the value of
// any is never an option of two dashes ("--port --any-receiver" gives no
// device). One source at most; a network source reads any receiver and has
// no speed, a replay plays at 9600 unless --speed names another.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              const TPlatformOptions& platform = {});

// A receiver's device as this system names one, for the usage's example.
#ifdef _WIN32
inline constexpr std::string_view kExampleDevice = "COM7";
#else
inline constexpr std::string_view kExampleDevice = "/dev/ttyUSB0";
#endif

// What --help shows, with kExampleDevice as a receiver's device.
std::string Usage();

// What a refused command line tells: why (TCommandLine::Error), and where
// to read what the program takes.
std::string RefusedText(std::string_view error);
