/*
 * Turns a caught failure and the address of its throw into the last-resort text and shows it in a
 * message box. The address is resolved to a module's file name and load address, which go with the
 * exception's class name and message into the text.
 */
#include "ApplicationError.h"

#include <windows.h>

#include <cstdint>

#include "ApplicationErrorText.h"
#include "ErrorDisplay.h"
#include "Report.h"
#include "WideText.h"

namespace {

// The file name, without its folder, of the module that holds `address`, and
// the module's start; nothing when no module holds it.
std::wstring ModuleHolding(const void* address, std::uintptr_t& start) {
  HMODULE module = nullptr;
  // The flags look the module up by an address inside it and leave its reference count alone, so
  // no FreeLibrary is due. On failure `start` keeps the caller's value.
  if (address == nullptr || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                  static_cast<LPCWSTR>(address), &module)) {
    return {};
  }
  start = reinterpret_cast<std::uintptr_t>(module);
  wchar_t path[MAX_PATH]{};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  const std::wstring file(path, length);
  const std::size_t folder = file.find_last_of(L"\\/");
  return folder == std::wstring::npos ? file : file.substr(folder + 1);
}

}  // namespace

std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite) {
  std::uintptr_t start = 0;
  const std::wstring module = ModuleHolding(throwSite, start);
  // With the module at 0x10000000, a throw at 0x10001A2B gives 0x1A2B, the same wherever it loads;
  // with no module, `start` stays 0 and the whole address is passed.
  return ::ApplicationErrorText(ExceptionClassName(failure), Utf8Text(module),
                                reinterpret_cast<std::uintptr_t>(throwSite) - start,
                                ExceptionMessage(failure));
}

void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept {
  // Building the text allocates and may throw, which would terminate the program if it left this
  // noexcept function.
  try {
    const std::wstring text = OwnText(ApplicationErrorText(failure, throwSite));
    ::MessageBoxW(nullptr, text.c_str(), OwnText(kApplicationErrorTitle).c_str(),
                  MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (...) {
    // The program ends anyway.
  }
}
