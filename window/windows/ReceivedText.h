#pragma once

#include <string>
#include <string_view>

// Received bytes as the window shows them: decoded with the ANSI code page,
// as the system decodes a program's byte texts, a byte that is no character
// there shown as the code page's stand-in. A carriage return or a line feed
// alone is a line break like the pair, and the controls break lines only at
// the pair, so each comes out as "\r\n".
std::wstring ReceivedText(std::string_view bytes);
