#pragma once

// The form's fonts on this platform: the faces that stand in for its Windows
// faces, and its character heights in pixels.

class QLabel;
class QWidget;

// Character heights of the form's fonts, in pixels at 96 dpi: the window's
// font and the labels' title font.
inline constexpr int kWindowFontPixels = 11;
inline constexpr int kTitleFontPixels = 16;

// Maps the form's Windows font families to installed faces that show the
// same characters and stay legible at the form's sizes, each to an ordered
// list: the first installed face that has a character draws it, so the
// older faces still serve where the preferred ones are missing. Run once
// before the first window is made.
void RegisterFontSubstitutions();

// Gives `widget`'s font a character height of `pixels`. A form stores font
// sizes in points only, while the form's fonts are given in pixels, which
// stay the same whatever the screen's dpi setting.
void SetFontPixels(QWidget& widget, int pixels);

// Draws `widget`'s text character by character from its face's character
// map, without kerning or shaping. For captions of Chinese characters alone,
// which need neither: shaping them would read the face's substitution and
// positioning tables, hundreds of kilobytes in a CJK face, for nothing.
void DrawWithoutShaping(QWidget& widget);

// Keeps a fixed-size, top-aligned label's caption inside it. The form sizes
// its title labels to a Ming face's character cell, which has no room above
// the characters; a stand-in face with a taller line puts its characters
// lower, and their bottoms would be cut off. Such a caption is centred on
// the label instead when its characters then fit. Run after the label has
// its font and text.
void FitCaptionInLabel(QLabel& label);
