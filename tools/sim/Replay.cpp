#include "Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Stop.h"

TReplay::TReplay(std::string path, bool once) : path_(std::move(path)), once_(once) {}

std::unique_ptr<TReplay> TReplay::Open(const std::string& path, bool once) {
  std::unique_ptr<TReplay> replay(new TReplay(path, once));
  if (!replay->log_.Open(path)) {
    std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s': %s\n", path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  if (replay->log_.Empty()) {
    std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s'\n", path.c_str());
    return nullptr;
  }
  return replay;
}

TSource::TOutcome TReplay::SendNextSecond(const TSend& send) {
  // Each line is sent as soon as it is read: from a device the next may be
  // long in coming.
  for (int i = 0; i < 2 && !StopAsked(); ++i) {
    TLog::TNext next = log_.Next(line_);
    if (next == TLog::TNext::End && sentAny_ && !once_ && log_.Rewind()) {
      next = log_.Next(line_);
    }
    if (StopAsked()) break;
    if (next == TLog::TNext::Failed) {
      std::fprintf(stderr, "satwatcher-sim: cannot read '%s': %s\n", path_.c_str(),
                   std::strerror(errno));
      return TOutcome::Failed;
    }
    if (next == TLog::TNext::End) {
      if (sentAny_) return TOutcome::Over;
      std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s'\n", path_.c_str());
      return TOutcome::Failed;
    }
    sentAny_ = true;
    if (!send(line_ + "\r\n")) return TOutcome::Failed;
  }
  // Sent once, the replay ends with its last line rather than a second later.
  return once_ && !StopAsked() && log_.AtEnd() ? TOutcome::Over : TOutcome::More;
}
