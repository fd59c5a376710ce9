// The program's start-up step by step, to see which step dominates. Runs what
// the program's entry runs, in the same order and on the same window, with a
// clock read between the steps, and ends once the window has been painted
// for the first time. Prints one "step milliseconds" line per step
// (StartUpSteps.h).
//
// Steps: loading (process start to main), application (the QApplication
// object: platform plugin, X connection), icon (the window icon),
// window (the form, its fonts and the port set-up), show (until the window
// is shown), paint (from shown to the first paint handed to the X server).

#include <QApplication>
#include <memory>

#include "Form2Window.h"
#include "StartUp.h"
#include "StartUpSteps.h"

using startup_steps::Mark;

int main(int argc, char* argv[]) {
  Mark("loading");
  QApplication application(argc, argv);
  Mark("application");
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  Mark("icon");
  startup_steps::TFirstPaint firstPaint;
  application.installEventFilter(&firstPaint);
  const int code = RunApplication(application, [&firstPaint] {
    auto form = std::make_unique<TForm2Window>();
    firstPaint.Watch(*form);
    Mark("window");
    return form;
  });
  startup_steps::PrintSteps();
  return code;
}
