#pragma once

// The form's fonts on this platform: the faces that stand in for its Windows
// faces, and its character heights in pixels.

class QWidget;

// Character heights of the form's fonts, in pixels at 96 dpi: the window's
// font and the labels' title font.
inline constexpr int kWindowFontPixels = 11;
inline constexpr int kTitleFontPixels = 16;

// Maps the form's Windows font families to installed faces that show the
// same characters. Run once before the first window is made.
void RegisterFontSubstitutions();

// Gives `widget`'s font a character height of `pixels`. A form stores font
// sizes in points only, while the form's fonts are given in pixels, which
// stay the same whatever the screen's dpi setting.
void SetFontPixels(QWidget& widget, int pixels);
