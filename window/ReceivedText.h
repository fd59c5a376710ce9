#pragma once

#include <QString>
#include <string_view>

// Received bytes as the window shows them: decoded in the locale's encoding,
// with a carriage return, a line feed and the pair each making one line break
// ("\n"), so the text holds no carriage return.
QString ReceivedText(std::string_view bytes);
