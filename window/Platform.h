#pragma once

// The little the window needs from an application framework beyond Qt
// Widgets: one place where failures are shown, one way to call a handler from
// Qt, the start-up of the main window, and the box for a window that could not
// be made.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QWidget;

// The message as a box shows it: a full stop is appended when the message is
// not empty and its last byte sorts after '.', so "x" gets one and "x.",
// "x)" and "x!" do not.
std::string WithFullStop(std::string message);

// The application's title from the program file: its name without folder,
// cut at the first '.', the first character as it is and the rest in lower
// case ("/usr/bin/SatWatcher.bin" gives "Satwatcher").
QString ApplicationTitle(const QString& programFile);

// The title the error display uses, from the running program's file.
QString ApplicationTitle();

// The message of a failure: what() for a standard exception, else empty.
std::string ExceptionMessage(const std::exception_ptr& failure);

// The failure's class name, demangled ("EOleException", "std::bad_alloc").
std::string ExceptionClassName(const std::exception_ptr& failure);

// The application's error display: a modal box with the failure's message,
// the application's title, the stop icon and one OK button. Returns once the
// box is dismissed, or at once when a report is already open (see the rule in
// Platform.cpp).
void ShowException(const std::exception_ptr& failure) noexcept;

// Whether a report of the error display is open right now.
bool IsErrorDisplayOpen() noexcept;

// Calls one of our handlers from a Qt frame. A failure is caught here and
// handed to the error display, so no exception ever unwinds through Qt.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

// The one way a Qt signal reaches a handler of ours: through Dispatch, from a
// call of its own queued on the event loop. Running the handler outside the
// signal's frame matters for the timer: Qt never re-enters a timer's own
// activation, so a box opened inside it would stop polling, while the design
// has ticks go on under an open box. A handler of a deleted receiver is never
// called.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return QObject::connect(
      sender, signal, receiver, [receiver, handler] { Dispatch([&] { (receiver->*handler)(); }); },
      Qt::QueuedConnection);
}

// Maps the design's Windows font families to installed faces that show the
// same characters. Run once before the first window is made.
void RegisterFontSubstitutions();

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

// Where the last exception thrown on this thread was thrown: the return
// address of its throw. Null when nothing was thrown yet.
const void* LastThrowSite() noexcept;

// The last-resort text for a failure while the window is being made:
// "Exception %s in module %s at %p.\r\n%s%s\r\n" with the failure's class
// name, the name of the module holding `throwSite`, the address relative to
// that module's start, the message and its full stop.
std::string ApplicationErrorText(const std::exception_ptr& failure, const void* throwSite);

// Shows that text in a box of its own ("Application Error", stop icon, OK).
void ShowApplicationError(const std::exception_ptr& failure, const void* throwSite) noexcept;

// Program entry after the application object exists: registers the font
// substitutions, makes the main window with `createMainWindow`, shows it as
// the command line asks and runs the event loop. A failure while the window
// is made shows the last-resort box and returns 1 without showing a window.
int RunApplication(QApplication& application,
                   const std::function<std::unique_ptr<QWidget>()>& createMainWindow);
