/*
 * Decodes the bytes first, then rewrites the line breaks in one pass.
 */
#include "ReceivedText.h"

#include <windows.h>

#include "WideText.h"

std::wstring ReceivedText(std::string_view bytes) {
  const std::wstring decoded = WideText(CP_ACP, bytes);
  std::wstring text;
  text.reserve(decoded.size() + decoded.size() / 8);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const wchar_t c = decoded[i];
    if (c == L'\r' || c == L'\n') {
      text += L"\r\n";
      // A pair counts once, so "\r\n" gives one break but "\n\r" gives two.
      if (c == L'\r' && i + 1 < decoded.size() && decoded[i + 1] == L'\n') ++i;
    } else {
      text += c;
    }
  }
  return text;
}
