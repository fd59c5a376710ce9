#pragma once

// Start-up: the main window made, shown in the state the command line asks
// for, and the event loop run; a window that cannot be made ends the program
// with the last-resort report.

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"

class QApplication;
class QString;
class QWidget;

// Gives every window the program's icon, read from the PNG image at
// `resource` by Qt's own PNG reader alone. Asked for a kind by name or by
// content, QImageReader would first load every image plugin (JPEG, GIF,
// ICO, ...) to ask each whether it reads it, at a cost in start-up time and
// memory.
void SetProgramIcon(const QString& resource);

// How the program was asked to show its first window.
enum class TStartState { Normal, Maximized, Minimized };

// The launcher's request on the command line, as X programs take it:
// "-maximized" or "-iconic" (minimised), with one dash or two; anything
// else means normal.
TStartState StartStateFromArguments(const QStringList& arguments);

// The options Qt's application object takes itself (-platform offscreen,
// -style fusion, -display :1, ...), and those the start-up reads after it
// (-maximized, -iconic): the program's own command line passes over them.
const TPlatformOptions& QtOptions();

// Why the window could have no display, from the command line and the
// environment alone: none of -platform, -display, QT_QPA_PLATFORM, DISPLAY
// or WAYLAND_DISPLAY names one. Empty when one is named.
std::string MissingDisplay(const std::vector<std::string>& arguments);

// The application object, which takes Qt's options out of `argc` and
// `argv`. Qt aborts the program when it cannot open the display it was
// given; this ends it instead with one line on standard error, "satwatcher:
// the window cannot be shown: " and Qt's reason, and exit status 1. What Qt
// says while the object is made is held until it is made, then said.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

// Shows the main window at its place, in the state asked for. In the normal
// state the size the window has now becomes its outer size, frame included,
// as soon as the window manager has told the frame's size, unless someone
// else changed the size by then (a -qwindowgeometry argument, the window
// manager, the user).
void ShowMainWindow(QWidget& window, TStartState state);

// Program entry after the application object exists: registers the font
// substitutions, makes the main window with `createMainWindow`, shows it as
// the command line asks and runs the event loop. A failure while the window
// is made shows the last-resort box and returns 1 without showing a window.
// SIGTERM, SIGHUP and SIGINT end it as closing the window does, with 0 (see
// EndSignals.h).
int RunApplication(QApplication& application,
                   const std::function<std::unique_ptr<QWidget>()>& createMainWindow);
