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

#include <memory>

#include "Form2Window.h"
#include "StartUpSteps.h"

int main(int argc, char* argv[]) {
  return startup_steps::RunStartUp(argc, argv, true,
                                   [] { return std::make_unique<TForm2Window>(); });
}
