#pragma once

// The real program on a virtual X server of its own, as a user sees it: its
// window found by title, clicked where the form puts a button, and seen on
// screenshots. Shared by the end-to-end tests, the load tests on the real
// program and the program's benchmarks.

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ChildProcess.h"

class QColor;

// A virtual X server (Xvfb) for as long as this object lives, its screen
// `size` pixels.
class TVirtualDisplay {
 public:
  explicit TVirtualDisplay(QSize size = {1024, 768});

  // ":N", or empty when Xvfb did not start.
  const QString& Name() const { return name_; }

  // ChildEnvironment() with DISPLAY naming this server.
  QProcessEnvironment Environment() const;

  // Runs a short X tool (xdotool, import) on this server to its end; its
  // standard output, or nothing when it failed. xdotool search ends with 1
  // when it finds nothing: with `oneIsNone` that is an empty output.
  std::optional<QString> RunTool(const QString& program, const QStringList& arguments,
                                 bool oneIsNone = false) const;

  // The whole screen, saved to `file` on the way; a null image on failure.
  QImage Screenshot(const QString& file) const;

 private:
  TChildProcess xvfb_;
  QString name_;
};

// The real program (the build's satwatcher) on a virtual X server.
class TProgramOnDisplay {
 public:
  explicit TProgramOnDisplay(const TVirtualDisplay& display) : display_(display) {}

  // Starts the program reading `device` as port 4, with `arguments`, and
  // waits for its window; false when the window never showed. Its output
  // goes to `logFile` when given, else to this process's. `program`: another
  // build of it than this build's.
  bool Start(const QString& device, const QString& logFile = {}, const QString& program = {},
             const QStringList& arguments = {});

  // Clicks at `at` in the window, as a user would.
  bool Click(QPoint at) const;

  // The window's top left corner on the screen.
  QPoint WindowPlace() const;

  // The window's title as the window manager reads it.
  QString Title() const;

  // The error display's boxes on the screen: visible windows with the
  // application's title, "satwatcher" (the window's own caption differs in
  // case; xdotool compares without case, so the window is left out by id).
  QStringList Boxes() const;

  // Presses Return in a box, as a user dismissing it would.
  bool Dismiss(const QString& box) const;

  const QString& Window() const { return window_; }
  TChildProcess& Process() { return process_; }

 private:
  const TVirtualDisplay& display_;
  TChildProcess process_;
  QString window_;
};

// Pixels of `area` in `shot` that `match` takes.
int CountPixels(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& match);

// Text in the form's green or red, also where it is blended into the grey
// background.
bool IsGreenish(QColor c);
bool IsReddish(QColor c);

// A test with the real program on a virtual X server of its own.
class ProgramOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override;

  // Starts the program on `device` with `arguments`; fails the test when its
  // window never shows.
  void Start(const QString& device, const QStringList& arguments = {});

  // Clicks the button named `button` (Button1 is "接收", Button3 "離開").
  void Press(const QString& button);

  // Pixels of the control named `control` in a screenshot taken now, saved
  // to `file`, that `match` takes.
  int ControlPixels(const QString& control, const QString& file,
                    const std::function<bool(QColor)>& match);

  // "離開" ends the program with code 0.
  void Leave();

  TVirtualDisplay display;
  TProgramOnDisplay program{display};
};
