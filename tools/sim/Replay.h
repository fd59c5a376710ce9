#pragma once

#include <memory>
#include <string>

#include "ReplayLog.h"
#include "Source.h"

// A recorded log played back, two lines a second, each with CR LF. At the
// end it starts over, unless it is to be sent once or cannot start over (a
// device or a pipe): then the replay is over.
class TReplay : public TSource {
 public:
  // The replay of the log at `path`; null, with the reason on standard
  // error, when no line can be read from it.
  static std::unique_ptr<TReplay> Open(const std::string& path, bool once);

  TOutcome SendNextSecond(const TSend& send) override;

 private:
  TReplay(std::string path, bool once);

  std::string path_;
  bool once_;
  TLog log_;
  bool sentAny_ = false;  // a line of the log was sent
  std::string line_;
};
