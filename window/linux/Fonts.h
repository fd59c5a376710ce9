#pragma once

// The form's fonts on this platform: the faces that stand in for its Windows
// faces, and its character heights in pixels.

class QFont;
class QLabel;
class QString;
class QWidget;

// The character height in pixels of a font the form gives in points: its
// size at 96 dpi, the screen the form was laid out on (8 pt gives 11 px,
// 12 pt 16 px).
int FormFontPixels(const QFont& font);

// Maps the form's Windows font families to installed faces that show the
// same characters and stay legible at the form's sizes, each to an ordered
// list: the first installed face that has a character draws it, so the
// older faces still serve where the preferred ones are missing. Run once
// before the first window is made.
void RegisterFontSubstitutions();

// Gives `widget`'s font a character height of `pixels`. The form's places
// and sizes are pixels, and so must its fonts be, to fit them whatever the
// screen's dpi setting; its file can store font sizes in points only.
void SetFontPixels(QWidget& widget, int pixels);

// Draws `widget`'s text character by character from its face's character
// map, without kerning or shaping. For captions of Chinese characters alone,
// which need neither: shaping them would read the face's substitution and
// positioning tables, hundreds of kilobytes in a CJK face, for nothing.
void DrawWithoutShaping(QWidget& widget);

// Centres a fixed-size, top-aligned label's caption on it when that keeps
// more of its characters inside (CaptionInk.h). Run after the label has its
// font and text.
void FitCaptionInLabel(QLabel& label);

// Sets a label's caption. A label with the form's "autoSize" property fits
// itself to the caption in its font.
void SetCaption(QLabel& label, const QString& text);

// Gives the form's window and its controls, as setupUi made them, the fonts
// the form gives them: each point size becomes its pixels on the form's
// screen, the title captions (the labels in a face other than the window's)
// are drawn without shaping and kept inside their labels, and the labels
// that size themselves fit their captions in those fonts. The program's
// window and the start-up benchmark's bare form both call it, so the two
// are dressed alike.
void GiveFormFonts(QWidget& form);
