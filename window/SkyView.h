#pragma once

// The sky panel of the window for any receiver, as both front ends show it:
// the readings beside the form's own, the satellite table, the sky plot and
// the signal bars. Worked out once here from what the reading shows; a front
// end only draws it. Every text is UTF-8; received bytes that are not
// printable ASCII are shown as U+FFFD.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayUpdate.h"

// The new readings' captions, in the form's title font, top to bottom.
inline constexpr std::array<std::string_view, 7> kSkyCaptions{
    "海拔", "速度", "航向", "定位模式", "精度因子", "首次定位", "可見衛星"};

// The satellite table's name, as a screen reader says it: the caption of
// the count of the satellites it lists.
inline constexpr std::string_view kSkyTableName = kSkyCaptions[6];

// The satellite table's column headers, left to right.
inline constexpr std::array<std::string_view, 7> kSkyColumns{"系統",   "編號",     "訊號", "仰角",
                                                             "方位角", "訊號強度", "定位"};

// The strongest signal a bar shows, in dB-Hz.
inline constexpr double kBarFullScale = 50;

// One row of the table: one satellite on one signal, its cells in
// kSkyColumns' order.
struct TSkyRow {
  std::array<std::string, 7> Cells;
  friend bool operator==(const TSkyRow&, const TSkyRow&) = default;
};

// How a satellite is drawn: used in clGreen, tracked but not used in
// another colour, not tracked as an outline.
enum class TSkyState { Used, Tracked, NotTracked };

// One satellite in the plot and the bars, on its strongest signal.
struct TSkyMark {
  std::string Label;  // a system letter and its number: "G12", "R65", "E05", "C11", "J02", "I03"
  // Where the plot draws it, north up, in a circle of radius 1 around the
  // zenith (elevation 0° on the rim); absent when elevation or azimuth are
  // not numbers the plot can place.
  std::optional<double> X;
  std::optional<double> Y;
  // The bar's height, 0 to 1 of kBarFullScale; 0 when not tracked.
  double Bar = 0;
  TSkyState State = TSkyState::NotTracked;
  friend bool operator==(const TSkyMark&, const TSkyMark&) = default;
};

struct TSkyView {
  // The values beside kSkyCaptions, in their order; empty until first known.
  std::array<std::string, 7> Values;
  // Sorted by system, then number.
  std::vector<TSkyRow> Rows;
  // One per distinct satellite, in the rows' order.
  std::vector<TSkyMark> Marks;
  friend bool operator==(const TSkyView&, const TSkyView&) = default;
};

// The rings of the plot, as radii of its circle: 0°, 30° and 60° elevation.
inline constexpr std::array<double, 3> kSkyRings{1.0, 2.0 / 3.0, 1.0 / 3.0};

// What 首次定位 counts: the seconds from 接收 to the first fix, or so far
// while it is awaited; absent before the first 接收.
struct TFirstFixCount {
  std::optional<int> Seconds;
  bool Fixed = false;
};

// The sky panel for what the window shows now (`shown`: every reading's
// latest value) and the 首次定位 count.
TSkyView MakeSkyView(const TDisplayUpdate& shown, const TFirstFixCount& firstFix);

// A system's name in the 系統 column: GPS, GLONASS, Galileo, 北斗, QZSS or
// NavIC by the satellite's talker; the talker itself for any other.
std::string SystemName(std::string_view talker);

// A signal ID's band in the 訊號 column, by NMEA 4.11's table for the
// talker's system ("L1 C/A" for GPS's 1); the ID as sent when the table has
// none for it; empty when none was sent.
std::string SignalName(std::string_view talker, std::string_view signal);

// Received bytes as a view text: printable ASCII as it is, any other byte
// as U+FFFD.
std::string ShownBytes(std::string_view bytes);
