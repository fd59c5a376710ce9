/*
 * Shows the error box under a title worked out afresh each time from the path of the running
 * program.
 */
#include "ErrorDisplay.h"

#include <string_view>

#include "ErrorText.h"

namespace {

std::u16string LowerCase(std::u16string_view text) {
  std::wstring lower(text.begin(), text.end());
  // Lowers in place by length, so no terminator is needed.
  if (!lower.empty()) ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return {lower.begin(), lower.end()};
}

}  // namespace

std::wstring ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut short, so the buffer grows from
    // 260 to 520 and so on until the path fits.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

std::wstring ApplicationTitle() {
  const std::wstring path = ProgramFile();
  const std::u16string title =
      ::ApplicationTitle(std::u16string(path.begin(), path.end()), LowerCase);
  return {title.begin(), title.end()};
}

void ShowBox(HWND owner, const std::wstring& text) {
  ::MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}
