#pragma once

// Start-up: the main window made, shown in the state the command line asks
// for, and the event loop run; a window that cannot be made ends the program
// with the last-resort report.

#include <QStringList>
#include <functional>
#include <memory>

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
// "-maximized" or "-iconic" (minimised); anything else means normal.
TStartState StartStateFromArguments(const QStringList& arguments);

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
