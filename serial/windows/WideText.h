#pragma once

// Texts at the Win32 API, which takes UTF-16: the program's own texts are
// UTF-8, received bytes and names given in the environment are in the ANSI
// code page.

#include <string>
#include <string_view>

// Bytes in a code page (CP_ACP, CP_UTF8, ...) as UTF-16.
std::wstring WideText(unsigned codePage, std::string_view bytes);

// The program's own text (UTF-8) as the window shows it.
std::wstring OwnText(std::string_view utf8);

// UTF-16 as bytes in a code page.
std::string NarrowText(unsigned codePage, std::wstring_view wide);

// UTF-16 back to the program's UTF-8.
std::string Utf8Text(std::wstring_view wide);

// The system's words for an error code (UTF-8), in the user's language,
// without the full stop and line break it ends them with; "system error
// <code>" when it has none.
std::string SystemErrorText(unsigned long error);
