#pragma once

// The program's start: its main window made, or the last-resort report in
// its place, the same on every platform.

#include <exception>
#include <functional>
#include <memory>

// The main window `make` makes. A failure while it is made gives null, once
// `report` has shown it with the place `throwSite` says it was thrown, read
// before anything else can throw over it.
template <class Window>
std::unique_ptr<Window> MainWindowOrLastResort(const std::function<std::unique_ptr<Window>()>& make,
                                               const void* (*throwSite)() noexcept,
                                               void (*report)(const std::exception_ptr&,
                                                              const void*) noexcept) {
  try {
    return make();
  } catch (...) {
    const void* site = throwSite();
    report(std::current_exception(), site);
    return nullptr;
  }
}
