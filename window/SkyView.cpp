/*
 * Turns the latest readings and the satellite list into texts, table rows and plot marks that a
 * front end can draw directly. MakeSkyView drives it: it fills the values, sorts pointers to the
 * satellites with RowBefore, then walks the sorted list one satellite at a time, adding a row per
 * signal and one mark from MarkOf. That walk relies on RowBefore and WhoIs agreeing about which
 * rows belong together. Received fields pass through ShownBytes before being shown, and through
 * Number where arithmetic is needed. No state is kept between calls.
 */
#include "SkyView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <tuple>

#include "SkyReader.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kUsedMark = "✓";

// A field as a number: an optional '-', digits, an optional '.' and
// digits; nothing for any other text.
std::optional<double> Number(std::string_view text) {
  // "-12.5" builds 12, then adds 5 × 0.1, and is negated at the end. ".5" and "5." are accepted;
  // "-" and "." alone hold no digit and give nothing.
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  double value = 0;
  double scale = 0;  // 0 before the point, then 0.1, 0.01, ...
  bool digits = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      // A second point finds scale no longer 0 and falls to the rejection below.
      scale = 0.1;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return negative ? -value : value;
}

// The system letter of a satellite's label: G R E C J I.
std::string_view SystemLetter(TSystem system) {
  switch (system) {
    case TSystem::Gps:
      return "G";
    case TSystem::Glonass:
      return "R";
    case TSystem::Galileo:
      return "E";
    case TSystem::BeiDou:
      return "C";
    case TSystem::Qzss:
      return "J";
    case TSystem::NavIc:
      return "I";
    case TSystem::NoSystem:
      break;
  }
  return "";
}

// NMEA 4.11's signal IDs, 0 to F, for each system; an empty name is
// reserved.
using TSignalTable = std::array<std::string_view, 16>;
// A name's position is its signal ID, so the order must not change. Entries left off the end are
// empty: here 9 to F.
constexpr TSignalTable kGpsSignals{"全部訊號", "L1 C/A", "L1 P(Y)", "L1 M", "L2 P(Y)",
                                   "L2C-M",    "L2C-L",  "L5-I",    "L5-Q"};
constexpr TSignalTable kGlonassSignals{"全部訊號", "G1 C/A", "G1 P", "G2 C/A", "G2 P"};
constexpr TSignalTable kGalileoSignals{"全部訊號", "E5a",   "E5b",  "E5 a+b",
                                       "E6-A",     "E6-BC", "L1-A", "L1-BC"};
constexpr TSignalTable kBeiDouSignals{"全部訊號", "B1I", "B1Q", "B1C", "B1A", "B2-a", "B2-b",
                                      "B2 a+b",   "B3I", "B3Q", "B3A", "B2I", "B2Q"};
constexpr TSignalTable kQzssSignals{"全部訊號", "L1 C/A", "L1C (D)", "L1C (P)", "LIS", "L2C-M",
                                    "L2C-L",    "L5-I",   "L5-Q",    "L6D",     "L6E"};
constexpr TSignalTable kNavIcSignals{"全部訊號", "L5-SPS", "S-SPS", "L5-RS", "S-RS", "L1-SPS"};

const TSignalTable* SignalsOf(TSystem system) {
  switch (system) {
    case TSystem::Gps:
      return &kGpsSignals;
    case TSystem::Glonass:
      return &kGlonassSignals;
    case TSystem::Galileo:
      return &kGalileoSignals;
    case TSystem::BeiDou:
      return &kBeiDouSignals;
    case TSystem::Qzss:
      return &kQzssSignals;
    case TSystem::NavIc:
      return &kNavIcSignals;
    case TSystem::NoSystem:
      break;
  }
  return nullptr;
}

// One hexadecimal digit in upper case, as NMEA writes signal IDs; -1 for any
// other text.
int SignalIndex(std::string_view signal) {
  // Lower-case letters give -1 too, so SignalName shows such an ID as sent.
  if (signal.size() != 1) return -1;
  const char c = signal[0];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Who a satellite is: its system and number, or for a talker of no system,
// the talker and number. GPS 3 and Galileo 3 are two.
struct TWho {
  TSystem System;
  std::string_view Talker;  // empty but for NoSystem
  int Number;
  auto operator<=>(const TWho&) const = default;
};

// Two talkers of one system with the same number compare equal, because the talker is dropped for
// a known system. The talker is a view, so the result must not outlive the satellite's text.
TWho WhoIs(const TSatellite& satellite) {
  const std::string_view talker = satellite.Talker;
  const TSystem system = SystemOfTalker(talker);
  // Satellites of the sky always hold a number (the reading skips others).
  return {system, system == TSystem::NoSystem ? talker : std::string_view{},
          SatelliteNumber(satellite.Id).value_or(0)};
}

// The order of the table: by system (GPS first, talkers of no system last),
// then number, then signal.
bool RowBefore(const TSatellite* a, const TSatellite* b) {
  // System, talker and number must stay the leading keys: they are what WhoIs compares, and they
  // keep one satellite's rows adjacent.
  const TWho x = WhoIs(*a);
  const TWho y = WhoIs(*b);
  const auto systemOrder = [](TSystem s) {
    return s == TSystem::NoSystem ? 99 : static_cast<int>(s);
  };
  // These tuples hold references to temporaries that last only until the end of this statement, so
  // they cannot be stored.
  return std::forward_as_tuple(systemOrder(x.System), x.Talker, x.Number, a->Signal, a->Talker) <
         std::forward_as_tuple(systemOrder(y.System), y.Talker, y.Number, b->Signal, b->Talker);
}

// A tracked signal's strength; -1 when not tracked (or not a number).
double Strength(const TSatellite& satellite) { return Number(satellite.Snr).value_or(-1); }

TSkyMark MarkOf(const TSatellite& strongest, bool used) {
  TSkyMark mark;
  mark.Label =
      std::string(SystemLetter(SystemOfTalker(strongest.Talker))) + ShownBytes(strongest.Id);
  const std::optional<double> elevation = Number(strongest.Elevation);
  const std::optional<double> azimuth = Number(strongest.Azimuth);
  // X and Y are set together or not at all. The range check also keeps the point within the unit
  // circle.
  if (elevation && azimuth && *elevation >= 0 && *elevation <= 90 && *azimuth >= 0 &&
      *azimuth <= 360) {
    const double r = (90 - *elevation) / 90;
    const double a = *azimuth * std::numbers::pi / 180;
    // Azimuth runs clockwise from north and Y grows downwards, hence the minus. Elevation 30 at
    // azimuth 90 gives r = 60 / 90, so X is about 0.67 and Y about 0: due east, on the right.
    mark.X = r * std::sin(a);
    mark.Y = -r * std::cos(a);
  }
  // Any strength text counts as tracked, so one that is not a number gives a tracked mark with a
  // bar of 0. A strength of 40 gives 0.8, and anything above 50 gives 1.
  const bool tracked = !strongest.Snr.empty();
  if (const std::optional<double> snr = Number(strongest.Snr); tracked && snr)
    mark.Bar = std::clamp(*snr / kBarFullScale, 0.0, 1.0);
  mark.State = used ? TSkyState::Used : tracked ? TSkyState::Tracked : TSkyState::NotTracked;
  return mark;
}

}  // namespace

std::string ShownBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    // Bytes of 0x80 and above fail this test whether char is signed or not. Each is replaced
    // singly, so a three-byte character becomes three marks.
    if (c >= 0x20 && c <= 0x7E)
      text.push_back(c);
    else
      text.append(kReplacement);
  }
  return text;
}

std::string SystemName(std::string_view talker) {
  switch (SystemOfTalker(talker)) {
    case TSystem::Gps:
      return "GPS";
    case TSystem::Glonass:
      return "GLONASS";
    case TSystem::Galileo:
      return "Galileo";
    case TSystem::BeiDou:
      return "北斗";
    case TSystem::Qzss:
      return "QZSS";
    case TSystem::NavIc:
      return "NavIC";
    case TSystem::NoSystem:
      break;
  }
  return ShownBytes(talker);
}

std::string SignalName(std::string_view talker, std::string_view signal) {
  const TSignalTable* table = SignalsOf(SystemOfTalker(talker));
  const int index = SignalIndex(signal);
  // The index is at most 15, within the table. GPS "1" gives "L1 C/A"; GPS "9" meets an empty
  // entry and stays "9".
  if (table != nullptr && index >= 0 && !(*table)[static_cast<std::size_t>(index)].empty())
    return std::string((*table)[static_cast<std::size_t>(index)]);
  return ShownBytes(signal);
}

TSkyView MakeSkyView(const TDisplayUpdate& shown, const TFirstFixCount& firstFix) {
  TSkyView view;
  const auto value = [&](std::size_t row, const std::optional<std::string>& reading,
                         std::string_view unit) {
    // The unit is added after ShownBytes, which would replace its non-ASCII characters.
    if (reading) view.Values[row] = ShownBytes(*reading) + std::string(unit);
  };
  value(0, shown.Altitude, " 公尺");
  value(1, shown.Speed, " 公里/時");
  value(2, shown.Course, "°");
  if (shown.FixMode) view.Values[3] = *shown.FixMode;  // the program's own text
  // One known figure is enough to show all three letters, the missing ones with blanks after them.
  if (shown.Pdop || shown.Hdop || shown.Vdop) {
    view.Values[4] = "P " + ShownBytes(shown.Pdop.value_or("")) + "  H " +
                     ShownBytes(shown.Hdop.value_or("")) + "  V " +
                     ShownBytes(shown.Vdop.value_or(""));
  }
  if (firstFix.Seconds) {
    view.Values[5] = (firstFix.Fixed ? "" : "搜尋中 ") + std::to_string(*firstFix.Seconds) + " 秒";
  }
  // No list leaves the count blank, whereas an empty list goes on and shows a count of 0.
  if (!shown.InView) return view;

  // The pointers refer into the caller's list, which stays unchanged throughout.
  std::vector<const TSatellite*> rows;
  rows.reserve(shown.InView->size());
  for (const TSatellite& satellite : *shown.InView) rows.push_back(&satellite);
  std::stable_sort(rows.begin(), rows.end(), RowBefore);

  std::size_t used = 0;
  view.Rows.reserve(rows.size());
  for (std::size_t first = 0; first < rows.size();) {
    // The rows of one satellite lie together: pick its strongest signal.
    const TWho who = WhoIs(*rows[first]);
    std::size_t end = first;
    const TSatellite* strongest = rows[first];
    bool isUsed = false;
    for (; end < rows.size() && WhoIs(*rows[end]) == who; ++end) {
      const TSatellite& s = *rows[end];
      // A tie keeps the earlier row. With signals at 38 and 42, the mark takes its elevation and
      // azimuth from the row at 42.
      if (Strength(s) > Strength(*strongest)) strongest = &s;
      // Use on any one signal marks the whole satellite as used, even if its strongest signal is
      // not.
      isUsed = isUsed || s.Used;
      view.Rows.push_back({{SystemName(s.Talker), ShownBytes(s.Id), SignalName(s.Talker, s.Signal),
                            ShownBytes(s.Elevation), ShownBytes(s.Azimuth), ShownBytes(s.Snr),
                            s.Used ? std::string(kUsedMark) : std::string()}});
    }
    if (isUsed) ++used;
    view.Marks.push_back(MarkOf(*strongest, isUsed));
    first = end;
  }
  // Counts satellites, not rows: one seen on two signals adds two rows but one here.
  view.Values[6] = std::to_string(view.Marks.size()) + " 顆，使用 " + std::to_string(used) + " 顆";
  return view;
}
