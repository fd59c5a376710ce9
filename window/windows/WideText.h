#pragma once

// Texts at the Win32 API, which takes UTF-16: the program's own texts are
// UTF-8, received bytes are in the ANSI code page.

#include <string>
#include <string_view>

// The program's own text (UTF-8) as the window shows it.
std::wstring OwnText(std::string_view utf8);

// UTF-16 back to the program's UTF-8.
std::string Utf8Text(std::wstring_view wide);

// The system's words for an error code (UTF-8), without the full stop and
// line break it ends them with; "system error <code>" when it has none.
std::string SystemErrorText(unsigned long error);

// Received bytes as the window shows them: decoded with the ANSI code page,
// as the system decodes a program's byte texts, a byte that is no character
// there shown as the code page's stand-in. A carriage return or a line feed
// alone is a line break like the pair, and the controls break lines only at
// the pair, so each comes out as "\r\n".
std::wstring ReceivedText(std::string_view bytes);
