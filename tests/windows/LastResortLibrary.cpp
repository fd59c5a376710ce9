// last_resort_library.dll: a library with a C++ runtime of its own, linked
// in, as one built elsewhere with MinGW-w64 comes. Its throws go through its
// own runtime, never the program's: the last-resort test
// (LastResortProbe.cpp) has the window fail by one.

#include <stdexcept>

extern "C" [[gnu::noinline]] __declspec(dllexport) void ThrowFromTheLibrary(const char* message) {
  throw std::runtime_error(message);
}
