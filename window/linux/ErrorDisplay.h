#pragma once

// The application's error display, the one place where failures are shown,
// and the one way a handler of ours is called from Qt.

#include <QObject>
#include <QString>
#include <exception>
#include <string>
#include <utility>

#include "ErrorText.h"
#include "Report.h"

// The application's title from the program file, by the rule of ErrorText.h
// with Qt's lower case: its name without folder, cut at the first '.', the
// first character as it is and the rest in lower case
// ("/usr/bin/SatWatcher.bin" gives "Satwatcher").
QString ApplicationTitle(const QString& programFile);

// The title the error display uses, from the running program's file.
QString ApplicationTitle();

// A text of ours as a box shows it: UTF-8, line breaks as '\n'.
QString BoxText(const std::string& text);

// The application's error display: a modal box with the failure's message as
// plain text, the application's title, the stop icon and one OK button.
// Returns once the box is dismissed, or at once when a report is already open
// (see the rule in Report.h).
void ShowException(const std::exception_ptr& failure) noexcept;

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
// activation, so a box opened inside it would stop polling, while ticks go on
// under an open box. A handler of a deleted receiver is never called.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return QObject::connect(
      sender, signal, receiver, [receiver, handler] { Dispatch([&] { (receiver->*handler)(); }); },
      Qt::QueuedConnection);
}
