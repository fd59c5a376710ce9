#pragma once

// Start-up on Win32: the main window made, shown as the program was started,
// and the message loop run; a window that cannot be made ends the program
// with the last-resort report.

#include <functional>
#include <memory>

#include "Form2Window.h"

// Program entry after WinMain: the thread made a single-threaded apartment
// and the common controls registered, the main window made with
// `createMainWindow`, shown by `showCommand` (WinMain's nCmdShow) and the
// message loop run until it closes; returns the exit code it closed with. A
// failure while the window is made shows the last-resort box and returns 1
// without showing a window.
int RunApplication(int showCommand,
                   const std::function<std::unique_ptr<TForm2Window>()>& createMainWindow);
