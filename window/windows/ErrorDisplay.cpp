#include "ErrorDisplay.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string_view>
#include <typeinfo>

#include "ErrorText.h"
#include "WideText.h"

namespace {

// The application's error display shows at most one report at a time. The
// box is modal, but its own message loop dispatches the window's timer
// messages, so polling goes on under it: a receiver that keeps sending bad
// data, or a port that keeps failing, fails again every second behind the
// open box. Such failures are dropped, neither stacked as further boxes nor
// queued for later: the user has the failure in front of them, never faces
// more boxes than the one they can dismiss, and the first failure after they
// dismiss it is shown again.
bool reportOpen = false;

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || plain == nullptr) return name;
  std::string result(plain);
  std::free(plain);
  return result;
}

// The full path of the program's file.
std::wstring ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
}

std::u16string LowerCase(std::u16string_view text) {
  std::wstring lower(text.begin(), text.end());
  if (!lower.empty()) ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return {lower.begin(), lower.end()};
}

}  // namespace

std::string ExceptionClassName(const std::exception_ptr& failure) {
  if (!failure) return {};
  const std::type_info* type = failure.__cxa_exception_type();
  return type != nullptr ? Demangle(type->name()) : std::string();
}

std::string ExceptionMessage(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Not one of ours: its kind is all there is to say.
    return ExceptionClassName(failure);
  }
}

std::wstring ApplicationTitle() {
  const std::wstring path = ProgramFile();
  const std::size_t folder = path.find_last_of(L"\\/");
  const std::wstring name = folder == std::wstring::npos ? path : path.substr(folder + 1);
  const std::u16string title =
      ::ApplicationTitle(std::u16string(name.begin(), name.end()), LowerCase);
  return {title.begin(), title.end()};
}

bool IsErrorDisplayOpen() noexcept { return reportOpen; }

void ShowException(HWND owner, const std::exception_ptr& failure) noexcept {
  if (reportOpen) return;  // see the rule at the top
  reportOpen = true;
  try {
    const std::wstring text = OwnText(WithFullStop(ExceptionMessage(failure)));
    ::MessageBoxW(owner, text.c_str(), ApplicationTitle().c_str(),
                  MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (...) {
    // Nothing more can be shown about a failure to show a failure.
  }
  reportOpen = false;
}
