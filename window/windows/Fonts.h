#pragma once

// The form's fonts on Windows: which installed face draws a text in each of
// the form's families, and fonts of those faces at a character height.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "CaptionInk.h"

// The character height in pixels of a font of `points` on a screen of `dpi`
// (11 pixels for the window's 8 points at 96 dpi, 16 for the titles' 12).
int FontPixels(int points, UINT dpi);

// The face that draws `text` for the form's `family`: the first installed
// face among the family's own and its stand-ins that has every character of
// the text, else the first installed one, else the family as named, for the
// system to map. `pixels` is the character height the text is drawn at. A
// face is asked about each character once, and the answer kept.
std::wstring FaceFor(std::wstring_view family, std::wstring_view text, int pixels);

// A font of `face` with a character height of `pixels`. Made once and kept
// for the program's life.
HFONT FontOf(const std::wstring& face, int pixels);

// The ink of `text` on one line in the font selected into `dc` (CaptionInk.h);
// nothing for a bitmap face, whose characters stay inside its cell.
std::optional<TCaptionInk> CaptionInk(HDC dc, std::wstring_view text);
