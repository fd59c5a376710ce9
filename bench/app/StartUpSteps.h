#pragma once

// A start-up clocked step by step, for the programs whose start-up the
// process benchmark measures: a clock read after each step, the window's
// first show and first paint marked, the event loop ended once that paint
// has been handed to the X server, and one "step milliseconds" line printed
// per step, then "total".
//
// The first step, from the start of the process to main(), is only known
// when the starter puts its CLOCK_MONOTONIC time in nanoseconds into
// SATWATCHER_PROBE_SPAWNED_NS just before it starts the program; it covers
// the loading and linking of the libraries.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StartUp.h"

namespace startup_steps {

inline double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline std::vector<std::pair<std::string, double>>& Marks() {
  static std::vector<std::pair<std::string, double>> marks;
  return marks;
}

// Ends the step named `step` now.
inline void Mark(const char* step) { Marks().emplace_back(step, NowMs()); }

// Prints each step's milliseconds and the total.
inline void PrintSteps() {
  if (Marks().empty()) return;
  double previous = Marks().front().second;
  if (const char* spawned = std::getenv("SATWATCHER_PROBE_SPAWNED_NS")) {
    previous = std::strtod(spawned, nullptr) / 1e6;
  }
  const double start = previous;
  for (const auto& [step, at] : Marks()) {
    std::printf("%s %.3f\n", step.c_str(), at - previous);
    previous = at;
  }
  std::printf("total %.3f\n", previous - start);
}

// Installed on the application before the window is made: marks the
// window's first show ("show") and, once its first paint has been flushed
// to the screen, "paint", and ends the event loop.
class TFirstPaint : public QObject {
 public:
  // The window to watch, given once it is made and before it shows.
  void Watch(QWidget& window) { window_ = &window; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool ours =
        window_ != nullptr &&
        (watched == window_.data() || watched == static_cast<QObject*>(window_->windowHandle()));
    if (!ours) return false;
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      Mark("show");
    } else if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      // Children paint and the backing store is flushed before this runs.
      QTimer::singleShot(0, [] {
        Mark("paint");
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  // Guarded: events still come after the window has gone, while what
  // outlives it is taken down.
  QPointer<QWidget> window_;
  bool shown_ = false, painted_ = false;
};

// The program's start-up as its entry runs it: the application object, the
// window icon, the window `make` makes (a std::unique_ptr to it), shown and
// run by RunApplication. When `clocked`, each step is marked, the event loop
// ends at the first paint, and the steps are printed.
template <class TMake>
int RunStartUp(int argc, char* argv[], bool clocked, TMake make) {
  Mark("loading");
  QApplication application(argc, argv);
  Mark("application");
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  Mark("icon");
  TFirstPaint firstPaint;
  if (clocked) application.installEventFilter(&firstPaint);
  const int code = RunApplication(application, [&firstPaint, &make] {
    auto form = make();
    firstPaint.Watch(*form);
    Mark("window");
    return form;
  });
  if (clocked) PrintSteps();
  return code;
}

}  // namespace startup_steps
