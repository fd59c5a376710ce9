#pragma once

// The command line both programs take: the reading, the line's speed and
// the receiver's device.
//
//   satwatcher [--any-receiver] [--speed auto|N] [--port NAME] [--help]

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

// `arguments` without the program's name; `platformFlags` are flags the
// platform takes itself (such as "-iconic"), passed over here.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                              const std::vector<std::string_view>& platformFlags = {});

// What --help shows, with `exampleDevice` as a receiver's device on this
// system ("/dev/ttyUSB0", "COM7").
std::string Usage(std::string_view exampleDevice);
