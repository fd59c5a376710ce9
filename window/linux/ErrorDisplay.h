#pragma once

// The application's error display on Qt: its title and its box. Which
// failure is shown, and when, is the form's rule (Unit2.h, Report.h).

#include <QString>
#include <string>

#include "Report.h"

class QWidget;

// The title the error display uses: the running program's file by the title
// rule (ErrorText.h), with Qt's lower case.
QString ApplicationTitle();

// A text of ours as a box shows it: UTF-8, line breaks as '\n'.
QString BoxText(const std::string& text);

// A report as a box shows it: received bytes in the locale's codeset, as the
// controls show them, the program's own text as UTF-8.
QString BoxText(const TReport& report);

// The error display's box: owned by `owner`'s window, centred on it and kept
// above it, whichever window is active; modal to the program, with `text` as
// plain text, the application's title, the stop icon and one OK button.
// Returns once it is dismissed.
void ShowBox(QWidget& owner, const QString& text);
