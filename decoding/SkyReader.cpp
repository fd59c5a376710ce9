#include "SkyReader.h"

#include <algorithm>

namespace {

// Shown through the 9 reads after the one that renewed it, gone in the 10th.
constexpr long kStaleAfter = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most && std::all_of(text.begin(), text.end(), IsDigit);
}

// 1 to 9, as GSV numbers its parts; 0 for anything else.
int PartNumber(std::string_view field) {
  return field.size() == 1 && field[0] >= '1' && field[0] <= '9' ? field[0] - '0' : 0;
}

// Satellite blocks of four fields, after the identifier, N, i and V.
constexpr std::size_t kGsvHead = 4;
constexpr std::size_t kBlock = 4;
constexpr std::size_t kMostBlocks = 4;

}  // namespace

TSystem SystemOfTalker(std::string_view talker) {
  if (talker == "GP") return TSystem::Gps;
  if (talker == "GL") return TSystem::Glonass;
  if (talker == "GA") return TSystem::Galileo;
  if (talker == "GB" || talker == "BD") return TSystem::BeiDou;
  if (talker == "GQ" || talker == "QZ") return TSystem::Qzss;
  if (talker == "GI") return TSystem::NavIc;
  return TSystem::NoSystem;
}

TSystem GsaKey(std::string_view systemId, std::string_view talker) {
  if (systemId.size() == 1 && systemId[0] >= '1' && systemId[0] <= '6')
    return static_cast<TSystem>(systemId[0] - '0');
  return SystemOfTalker(talker);
}

std::optional<int> SatelliteNumber(std::string_view id) {
  if (!IsDigits(id, 3)) return std::nullopt;
  int number = 0;
  for (const char c : id) number = number * 10 + (c - '0');
  return number;
}

//   $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
//   $GAGSV,1,1,02,05,41,061,38,09,29,301,,7*7D   (signal ID 7, NMEA 4.10 on)
bool TSkyReader::ReadGsv(const TNmeaSentence& sentence, long read) {
  std::array<std::string_view, kGsvHead + kMostBlocks * kBlock + 1> f;
  const std::size_t count = sentence.Fields(f);
  if (count < kGsvHead || count > f.size()) return false;
  const std::size_t after = count - kGsvHead;
  if (after % kBlock > 1) return false;
  const int parts = PartNumber(f[1]);
  const int part = PartNumber(f[2]);
  if (parts == 0 || part == 0 || part > parts || !IsDigits(f[3], 3)) return false;

  const std::string_view talker = sentence.Talker();
  const std::string_view signal = after % kBlock == 1 ? f[count - 1] : std::string_view{};
  const std::pair<std::string_view, std::string_view> pair{talker, signal};
  auto found = groups_.find(pair);
  if (part == 1) {
    if (found == groups_.end())
      found = groups_.emplace(std::pair<std::string, std::string>(pair), TGroup{}).first;
    found->second.Parts = parts;
    found->second.Collected.clear();
  } else {
    // Only the part after the last one of the same group continues it.
    if (found == groups_.end()) return false;
    TGroup& group = found->second;
    if (group.Parts != parts || group.LastPart != part - 1) {
      group.Parts = 0;
      group.Collected.clear();
      return false;
    }
  }
  TGroup& group = found->second;
  group.LastPart = part;
  group.Touched = read;
  // The blocks' text, from the first field's first byte to the last one's
  // end: they lie side by side in the sentence.
  const auto blocks = std::span(f).subspan(kGsvHead, after - after % kBlock);
  if (!blocks.empty()) {
    if (!group.Collected.empty()) group.Collected.push_back(',');
    const char* from = blocks.front().data();
    group.Collected.append(
        from, static_cast<std::size_t>(blocks.back().data() + blocks.back().size() - from));
  }
  if (part == parts) {
    group.Whole.swap(group.Collected);
    group.Collected.clear();
    group.Parts = 0;
    group.Renewed = read;
    known_ = true;
  }
  return true;
}

void TSkyReader::ReadUsed(TSystem key, std::span<const std::string_view> ids, bool continuesRun,
                          long read) {
  TUsed& used = used_[static_cast<std::size_t>(key)];
  if (!continuesRun) used.Numbers.clear();
  for (const std::string_view id : ids)
    if (const std::optional<int> number = SatelliteNumber(id)) used.Numbers.insert(*number);
  used.Renewed = read;
}

void TSkyReader::Age(long read) {
  for (auto it = groups_.begin(); it != groups_.end();) {
    TGroup& group = it->second;
    if (group.Renewed >= 0 && read - group.Renewed >= kStaleAfter) {
      group.Whole.clear();
      group.Renewed = -1;
    }
    // A pair shows nothing and its unfinished group has stood still as long:
    // it is forgotten, so that what is kept stays within what 10 reads bring.
    if (group.Renewed < 0 && (group.Parts == 0 || read - group.Touched >= kStaleAfter))
      it = groups_.erase(it);
    else
      ++it;
  }
  for (TUsed& used : used_) {
    if (used.Renewed >= 0 && read - used.Renewed >= kStaleAfter) {
      used.Numbers.clear();
      used.Renewed = -1;
    }
  }
}

TSky TSkyReader::InView() const {
  TSky sky;
  const auto byNumber = [](const TSatellite& a, const TSatellite& b) {
    return SatelliteNumber(a.Id) < SatelliteNumber(b.Id);
  };
  for (const auto& [pair, group] : groups_) {
    if (group.Renewed < 0) continue;
    const std::size_t first = sky.size();
    // Four fields a block; a block whose id is no number is skipped.
    std::array<std::string_view, kBlock> block;
    std::size_t field = 0;
    std::string_view rest = group.Whole;
    for (bool more = !rest.empty(); more;) {
      const std::size_t comma = rest.find(',');
      block[field] = rest.substr(0, comma);
      more = comma != std::string_view::npos;
      rest.remove_prefix(more ? comma + 1 : rest.size());
      if (++field < kBlock) continue;
      field = 0;
      if (SatelliteNumber(block[0]))
        sky.push_back({pair.first, pair.second, std::string(block[0]), std::string(block[1]),
                       std::string(block[2]), std::string(block[3]), false});
    }
    // Within a pair, by number; the pairs come in order already.
    const auto begin = sky.begin() + static_cast<std::ptrdiff_t>(first);
    if (!std::is_sorted(begin, sky.end(), byNumber)) std::stable_sort(begin, sky.end(), byNumber);
  }
  const std::set<int>& any = used_[static_cast<std::size_t>(TSystem::NoSystem)].Numbers;
  for (TSatellite& satellite : sky) {
    const int number = *SatelliteNumber(satellite.Id);
    const std::set<int>& own =
        used_[static_cast<std::size_t>(SystemOfTalker(satellite.Talker))].Numbers;
    satellite.Used = own.contains(number) || any.contains(number);
  }
  return sky;
}
