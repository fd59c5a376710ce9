#pragma once

#include <QString>
#include <string_view>

// Received bytes as the window shows them: decoded in the codeset of the
// locale the program runs in (LC_ALL, LC_CTYPE or LANG, as the C library
// reads them: Big5 under zh_TW.Big5, UTF-8 under zh_TW.UTF-8), and in UTF-8
// in the C locale, whose ASCII says nothing of other bytes. A carriage
// return, a line feed and the pair each make one line break ("\n"), so the
// text holds no carriage return. A byte that is no character in the codeset,
// or a character cut off at the end, shows as U+FFFD.
QString ReceivedText(std::string_view bytes);
