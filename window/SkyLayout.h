#pragma once

// Where the sky panel goes in the window for any receiver, in pixels at 96
// dots per inch as the form's own places are; each platform scales them as
// it scales the form. The window grows to the right of the form, whose
// controls keep their places and sizes, so the whole fits a 1366×768 screen.

#include <array>

struct TSkyRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  [[nodiscard]] constexpr int Right() const { return Left + Width; }
  [[nodiscard]] constexpr int Bottom() const { return Top + Height; }
};

// The form's width and height (as stored), and the width the window takes
// for the sky panel beside it.
inline constexpr int kFormWidth = 532;
inline constexpr int kFormHeight = 605;
inline constexpr int kSkyWindowWidth = 1188;

// The area Label3 may take: its stored place, never under the memo (which
// starts at 352) nor over the panel. Its text is cut to this, with an
// ellipsis.
inline constexpr TSkyRect kLabel3Area{24, 280, 320, 64};

// The readings, one row each in kSkyCaptions' order: a caption in the title
// font, its value to the right in the window's font.
inline constexpr int kSkyReadingTop = 40;
inline constexpr int kSkyReadingStep = 24;
inline constexpr TSkyRect SkyCaptionRect(int row) {
  return {352, kSkyReadingTop + row * kSkyReadingStep, 81, 17};
}
inline constexpr TSkyRect SkyValueRect(int row) {
  return {440, kSkyReadingTop + row * kSkyReadingStep, 200, 17};
}

// The sky plot, below the readings.
inline constexpr TSkyRect kSkyPlotRect{352, 216, 288, 288};

// The plot's rim is marked with the four points of the compass, each a
// letter just outside the horizon: they say which way is east as well as
// north, which a plot of the sky may put either way. East and South are the
// steps from the zenith to the point, in the screen's axes.
struct TSkyCompassPoint {
  const char* Letter;
  int East;
  int South;
};
inline constexpr std::array<TSkyCompassPoint, 4> kSkyCompass{
    {{"N", 0, -1}, {"E", 1, 0}, {"S", 0, 1}, {"W", -1, 0}}};

// The satellite table, and the signal bars below it.
inline constexpr TSkyRect kSkyTableRect{656, 16, 516, 344};
inline constexpr TSkyRect kSkyBarsRect{656, 376, 516, 184};
