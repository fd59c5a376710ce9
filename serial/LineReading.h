#pragma once

// The serial control reading its line on its own thread, as it does for
// receivers of any kind: first finding the line's speed, when asked, then
// reading what comes a few times a second into the control's buffer, since
// common USB adapters keep only 4 KiB between reads, less than a second of a
// fast line. Only noise for a few seconds at the speed found starts the
// search again. It ends when the line goes away, or when the control stops
// it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Clock.h"
#include "LineSettings.h"
#include "ReceiveBuffer.h"
#include "SerialDevice.h"
#include "SpeedSearch.h"

// How long what comes is gathered between two reads of a line at `baud`, or
// of a source with no speed: while a quarter of a second of a 115200-baud
// line comes, 2880 bytes, well within the 4 KiB an adapter keeps; at most
// half a second, so that what a tick shows is never older; a quarter of a
// second from a source with no speed.
std::chrono::milliseconds GatherFor(std::optional<std::int32_t> baud);

class TLineReading {
 public:
  struct TPlan {
    // Find the speed before reading.
    bool SearchFirst = false;
    // Search again when only noise comes for a few seconds.
    bool WatchSpeed = false;
    // Tried first in the first search, before the speed the line is at.
    std::optional<std::int32_t> FirstSpeed;
  };

  // What the reading tells, on its thread.
  struct TNews {
    // A search ends, or starts again.
    std::function<void()> SpeedChanged;
    // Whether someone waits for the next whole sentence: what comes is then
    // taken as it comes, not gathered (GatherFor).
    std::function<bool()> SentenceWanted;
    // A read brought a whole checksummed sentence, now in the buffer.
    std::function<void()> SentenceCame;
  };

  // `onLine`: the settings the line is at now.
  TLineReading(TSerialDevice& device, TClock& clock, TReceiveBuffer& buffer,
               const TLineSettings& onLine, TPlan plan, TNews news);

  void Run(const std::stop_token& stop);

  struct TOutcome {
    TLineSettings OnTheLine;
    bool Searching = false;
    // Why the line went away; the device is closed then.
    std::optional<std::string> Lost;
  };
  [[nodiscard]] TOutcome Outcome() const;

 private:
  // GatherFor the line as it is now.
  [[nodiscard]] std::chrono::milliseconds Gathering() const;
  // Tries the speeds until one is right; false when stopped or lost first.
  bool Search(const std::stop_token& stop);
  // Whether the line is right at `settings`, or at the speed it is at;
  // nothing when stopped or lost.
  std::optional<bool> Try(const TLineSettings& settings, const std::stop_token& stop);
  std::optional<bool> Judge(const std::stop_token& stop);
  // The tally with what `bytes` brought, told to whoever waits for a
  // sentence; Restart begins it anew.
  const TSpeedTally& Judged(std::string_view bytes);
  void Restart();
  // Takes what the line holds into the buffer; false when it went away.
  bool Take(std::string& bytes);
  void SetSearching(bool searching);

  TSerialDevice& device_;
  TClock& clock_;
  TReceiveBuffer& buffer_;
  const TPlan plan_;
  TNews news_;
  TLineCounter counter_;
  TSpeedTally tally_;
  // The plan's first speed, until the first search took it.
  std::optional<std::int32_t> firstSpeed_;
  mutable std::mutex lock_;
  TOutcome outcome_;
};
