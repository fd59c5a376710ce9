#pragma once

// How the window reads its receiver, as the command line asks.

#include <cstdint>
#include <string>

#include "SourceChoice.h"

struct TReadingOptions {
  // The reading for receivers of any kind: whole checksummed sentences from
  // any talker, in any order, reads joined.
  bool AnyReceiver = false;
  // The line's speed; 0 for the default: 600 baud, or with AnyReceiver the
  // speed the serial control finds itself.
  std::int32_t Speed = 0;
  // The receiver's device, named in place of SATWATCHER_COM4's; empty for
  // none.
  std::string Port;
  // Where the text comes from: the serial port unless another source is
  // named.
  TSourceChoice Source;
  // A file every byte received is appended to, as it came; empty for none.
  std::string Record;
};
