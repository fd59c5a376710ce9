#pragma once

#include <functional>
#include <string_view>

// Puts bytes on the line; false when the line stopped working.
using TSend = std::function<bool(std::string_view)>;

// Where the receiver's bytes come from, a second at a time (a log on a line
// at a speed goes back to back, a second's worth after another).
class TSource {
 public:
  enum class TOutcome {
    More,    // there is a next second
    Over,    // the last second was sent
    Failed,  // the bytes could not be had or sent
  };

  virtual ~TSource() = default;

  // Hands the bytes of the next second to `send`, each piece as soon as it is
  // had: a log's next line may be long in coming from a device.
  virtual TOutcome SendNextSecond(const TSend& send) = 0;
};
