#pragma once

// The window in this process reading satwatcher-sim through the program's own
// terminal device, as the command line's --any-receiver, --speed and --port
// set it up: the reading for receivers of any kind end to end, short of the
// X server.

#include <QString>
#include <QStringList>
#include <memory>

#include "BoxWatcher.h"
#include "ChildProcess.h"
#include "Form2Window.h"
#include "ReadingOptions.h"

class TWindowOnSimulator {
 public:
  // Starts the simulator with `simulatorArguments`, then the window reading
  // its line as `options` ask (Port names the simulator's line), shown and
  // laid out as the program shows it; false, with a test failure, when
  // either did not start.
  bool Start(const QStringList& simulatorArguments, TReadingOptions options);

  // Clicks "接收" as a user does.
  void PressReceive() const;

  TChildProcess simulator;
  QString device;
  // From the simulator naming its line to the window holding it, set up.
  qint64 OpenedAfterMs = 0;
  TBoxWatcher boxes;
  std::unique_ptr<TForm2Window> form;
};

// The title the window shows for the reading for receivers of any kind:
// "Satwatcher — 任何接收器 9600" for a speed, "… 偵測速度中…" while it is
// searched for.
QString AnyReceiverTitle(int speed);
