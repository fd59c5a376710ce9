#pragma once

// What a screen reader learns from the form. Captions name what sits to
// their right through QLabel buddies (Unit2.ui): an edit box takes its
// caption as its name, and a reading (a label that a caption names as its
// buddy) is spoken as its caption followed by what it shows: its name is
// the caption, its value and text what the label shows. The window itself
// is a window named by its title.

#include <QString>

class QLabel;

// Makes Qt describe the form as above. Idempotent; the form runs it before
// any of its controls is first asked about.
void InstallFormAccessibility();

// Tells an assistive tool, if one listens, that `reading` shows another text
// than `before`; a label that no caption names is no reading and says nothing.
void ReportReadingChanged(QLabel& reading, const QString& before);
