#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "NmeaSentence.h"
#include "Sky.h"

// A constellation, in the order of GSA's system IDs. NoSystem: a talker that
// names none (GN, ...), and the key of a used list that holds for any.
enum class TSystem { NoSystem, Gps, Glonass, Galileo, BeiDou, Qzss, NavIc };

// GP GPS (33 to 64 are SBAS and stay under GPS), GL GLONASS, GA Galileo, GB
// and BD BeiDou, GQ and QZ QZSS, GI NavIC; any other talker none.
TSystem SystemOfTalker(std::string_view talker);

// The key of a GSA's used list: its system ID field (NMEA 4.11) when it
// names one, 1 GPS to 6 NavIC; else its talker's system; else NoSystem, the
// list for any.
TSystem GsaKey(std::string_view systemId, std::string_view talker);

// A satellite's number as a number: "05" and "5" are the same; nothing when
// `id` is not 1 to 3 digits.
std::optional<int> SatelliteNumber(std::string_view id);

// The sky as the reading for any receiver holds it from read to read: the
// satellites in view by GSV groups, one per (talker, signal ID) pair, and the
// used lists by GSA runs, one per system key; each dropped 10 reads after it
// was last renewed. So is a pair's unfinished group whose parts stop coming,
// which bounds what is kept by what 10 reads can bring.
class TSkyReader {
 public:
  // Applies a GSV sentence read in read `read`; false when it is not used.
  bool ReadGsv(const TNmeaSentence& sentence, long read);

  // The used list of a GSA sentence of key `key`, read in read `read`:
  // its numbers `ids` (empty fields and others that are no number are
  // left out). `continuesRun`: the line before it was a used GSA of the same
  // key, so they join that key's list rather than replace it.
  void ReadUsed(TSystem key, std::span<const std::string_view> ids, bool continuesRun, long read);

  // Drops what was last renewed 10 reads or more before read `read`.
  void Age(long read);

  // Whether a GSV group has ever been whole.
  [[nodiscard]] bool Known() const { return known_; }

  // The satellites in view now, with which are used, sorted by talker, then
  // signal, then number.
  [[nodiscard]] TSky InView() const;

 private:
  // A group's satellites are kept as their parts' blocks as sent, four
  // fields each, joined by commas: a part costs one copy, and satellites are
  // made only for the whole groups a read shows.
  struct TGroup {
    int Parts = 0;          // N of the unfinished group; 0 when none
    int LastPart = 0;       // i of its last part
    long Touched = 0;       // the read its last part came in
    std::string Collected;  // the unfinished group's blocks
    std::string Whole;      // the last whole group's blocks
    long Renewed = -1;      // the read that group ended in; -1: none shown
  };
  struct TUsed {
    std::set<int> Numbers;
    long Renewed = -1;
  };

  // (talker, signal ID) in order, found by views of them too.
  struct TPairOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return std::pair<std::string_view, std::string_view>(a.first, a.second) <
             std::pair<std::string_view, std::string_view>(b.first, b.second);
    }
  };
  std::map<std::pair<std::string, std::string>, TGroup, TPairOrder> groups_;
  std::array<TUsed, 7> used_;
  bool known_ = false;
};
