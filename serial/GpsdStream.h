#pragma once

// gpsd's side of its TCP port as a source of the receiver's text: the
// request for its raw NMEA, what tells gpsd from anything else that answers
// there, and its own lines (JSON, each starting with "{") taken out of what
// comes, so that the rest is the receiver's text as the line brought it.

#include <optional>
#include <string>
#include <string_view>

// Asks gpsd to send the receiver's sentences as they come.
inline constexpr std::string_view kGpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true}\n";

// Whether what came first on a connection is gpsd's greeting; nothing when
// it cannot tell yet (the greeting's beginning came, without a line break).
// `first` is all that came so far.
std::optional<bool> IsGpsdGreeting(std::string_view first);

// What came from something that is not gpsd, for a box: its first line, at
// most 60 characters, bytes that are no printable ASCII as "?".
std::string WhatCame(std::string_view first);

class TGpsdStream {
 public:
  // Appends to `into` the bytes of `bytes` that belong to lines not
  // starting with "{"; such a line is dropped whole, however long, and
  // nothing of it is held.
  void Take(std::string_view bytes, std::string& into);

 private:
  bool lineStart_ = true;
  bool dropping_ = false;
};
