// last_resort_probe.exe CASE MESSAGE: the program's start-up (StartUp.h)
// with a main window that fails with MESSAGE while it is made, for the test
// of the last-resort box (end_to_end.py, LastResort). The window is made,
// hidden, as the program makes it; then the failure:
//
//   own               thrown by a function of the probe: EOleException
//   library           thrown by last_resort_library.dll's ThrowFromTheLibrary,
//                     through the library's own C++ runtime:
//                     std::runtime_error
//   library-rethrown  the library's failure caught on the way and thrown on
//                     with `throw;`, as the window's constructor does once it
//                     has cleaned up
//   library-passed-on the library's failure caught, held and thrown again
//                     with std::rethrow_exception
//
// Before the box it prints one line of JSON: the function that throws, as
// the file name of its module and the function's extent from the module's
// start by the module's table of functions, {"module", "start", "end"}. The
// exit code is RunApplication's.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "Form2Window.h"
#include "OleException.h"
#include "StartUp.h"
#include "WideText.h"

extern "C" __declspec(dllimport) void ThrowFromTheLibrary(const char* message);

[[gnu::noinline]] void ThrowFromTheProbe(const char* message) { throw EOleException(message); }

namespace {

// Prints where `function` lies; false when it lies in no module or has no
// entry in the module's table.
bool PrintWhere(const void* function) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(function), &module)) {
    return false;
  }
  DWORD64 base = 0;
  const RUNTIME_FUNCTION* entry =
      ::RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(function), &base, nullptr);
  if (entry == nullptr || base != reinterpret_cast<DWORD64>(module)) return false;
  wchar_t path[MAX_PATH]{};
  const std::wstring_view file(path, ::GetModuleFileNameW(module, path, MAX_PATH));
  const std::string name = Utf8Text(file.substr(file.find_last_of(L"\\/") + 1));
  std::printf("{\"module\": \"%s\", \"start\": %lu, \"end\": %lu}\n", name.c_str(),
              static_cast<unsigned long>(entry->BeginAddress),
              static_cast<unsigned long>(entry->EndAddress));
  return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: last_resort_probe CASE MESSAGE\n");
    return 2;
  }
  const std::string_view name = argv[1];
  const char* message = argv[2];
  void (*fail)(const char*) = nullptr;
  const void* thrower = nullptr;
  if (name == "own") {
    fail = ThrowFromTheProbe;
    thrower = reinterpret_cast<const void*>(&ThrowFromTheProbe);
  } else if (name == "library") {
    fail = ThrowFromTheLibrary;
  } else if (name == "library-rethrown") {
    fail = [](const char* text) {
      try {
        ThrowFromTheLibrary(text);
      } catch (...) {
        throw;
      }
    };
  } else if (name == "library-passed-on") {
    fail = [](const char* text) {
      std::exception_ptr failure;
      try {
        ThrowFromTheLibrary(text);
      } catch (...) {
        failure = std::current_exception();
      }
      std::rethrow_exception(failure);
    };
  } else {
    std::fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
  }
  // The library's function where the library has it, not the import's stub.
  if (thrower == nullptr) {
    thrower = reinterpret_cast<const void*>(
        ::GetProcAddress(::GetModuleHandleW(L"last_resort_library.dll"), "ThrowFromTheLibrary"));
  }
  if (thrower == nullptr || !PrintWhere(thrower)) {
    std::fprintf(stderr, "the throwing function is not found\n");
    return 2;
  }

  return RunApplication(SW_SHOWNORMAL, [&] {
    auto window = std::make_unique<TForm2Window>(::GetModuleHandleW(nullptr));
    fail(message);
    return window;
  });
}
