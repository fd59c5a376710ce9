// The program's start-up step by step, to see which step dominates. Runs what
// the program's entry runs, in the same order and on the same window, with a
// clock read between the steps, and ends once the window has been painted
// for the first time. Prints one "step milliseconds" line per step.
//
// The first step, from the start of the process to main(), is only known
// when the starter puts its CLOCK_MONOTONIC time in nanoseconds into
// SATWATCHER_PROBE_SPAWNED_NS just before it starts the probe; it covers
// the loading and linking of the libraries.
//
// Steps: loading (process start to main), application (the QApplication
// object: platform plugin, X connection), icon (the window icon),
// window (the form, its fonts and the port set-up), show (until the window
// is shown), paint (from shown to the first paint handed to the X server).

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Form2Window.h"
#include "StartUp.h"

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<std::pair<std::string, double>> gMarks;

void Mark(const char* step) { gMarks.emplace_back(step, NowMs()); }

// Marks the window's first show and paint; once the first paint has
// been flushed to the screen, ends the event loop.
class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (form_ == nullptr) form_ = qobject_cast<TForm2Window*>(watched);
    const bool ours = watched == form_.data() ||
                      (form_ != nullptr && watched == static_cast<QObject*>(form_->windowHandle()));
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
  QPointer<TForm2Window> form_;
  bool shown_ = false, painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  Mark("loading");
  QApplication application(argc, argv);
  Mark("application");
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  Mark("icon");
  TFirstPaint firstPaint;
  application.installEventFilter(&firstPaint);
  const int code = RunApplication(application, [] {
    auto form = std::make_unique<TForm2Window>();
    Mark("window");
    return form;
  });

  double previous = gMarks.front().second;
  if (const char* spawned = std::getenv("SATWATCHER_PROBE_SPAWNED_NS")) {
    previous = std::strtod(spawned, nullptr) / 1e6;
  }
  const double start = previous;
  for (const auto& [step, at] : gMarks) {
    std::printf("%s %.3f\n", step.c_str(), at - previous);
    previous = at;
  }
  std::printf("total %.3f\n", previous - start);
  return code;
}
