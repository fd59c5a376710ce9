#pragma once

// Where the sky plot's points of the compass must leave ink, and corners
// where nothing may: the same places on both platforms, whatever the ink
// is counted by. `inkIn(left, top, right, bottom)` counts the dark pixels of
// a part of the plot, `width` by `height`.

#include <gtest/gtest.h>

template <class InkIn>
void ExpectTheCompassPointsInked(int width, int height, const InkIn& inkIn) {
  const int w = width;
  const int h = height;
  const struct {
    const char* Where;
    int Left, Top, Right, Bottom;
    bool Inked;
  } places[] = {
      {"N", w * 3 / 8, 0, w * 5 / 8, h / 8, true},
      {"E", w * 7 / 8, h * 3 / 8, w, h * 5 / 8, true},
      {"S", w * 3 / 8, h * 7 / 8, w * 5 / 8, h, true},
      {"W", 0, h * 3 / 8, w / 8, h * 5 / 8, true},
      {"north-west", 0, 0, w / 8, h / 8, false},
      {"south-east", w * 7 / 8, h * 7 / 8, w, h, false},
  };
  for (const auto& place : places) {
    const int ink = inkIn(place.Left, place.Top, place.Right, place.Bottom);
    if (place.Inked) {
      EXPECT_GT(ink, 4) << place.Where;
    } else {
      EXPECT_EQ(ink, 0) << place.Where;
    }
  }
}
