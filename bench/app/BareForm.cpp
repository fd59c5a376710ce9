// The yardstick for the program's start-up and memory: the program's form
// without its logic. The same application object, font substitutions and
// icon, the form Unit2.ui as uic builds it, given its fonts by the very
// function the program's window calls, at the form's place and size and
// shown as the program shows its window; but no serial control, no timer,
// no screen-reader support and no handlers. What the program takes beyond
// this is what its logic costs at start-up. Measured from outside the same
// way as the program (app_process_bench).
//
//   app_bare_form [--until-painted]
//
// --until-painted clocks its steps as the program's start-up probe does
// (StartUpSteps.h), prints them and ends once its first paint has been
// handed to the X server; without it, it stays until killed.

#include <QWidget>
#include <algorithm>
#include <memory>
#include <string_view>

#include "Fonts.h"
#include "Form2Window.h"
#include "StartUpSteps.h"
#include "ui_Unit2.h"

namespace {

class TBareForm : public QWidget, public Ui::TForm2 {
 public:
  TBareForm() {
    setupUi(this);
    GiveFormFonts(*this);
    move(TForm2Window::StoredPlace);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool untilPainted = std::find_if(argv + 1, argv + argc, [](const char* argument) {
                              return std::string_view(argument) == "--until-painted";
                            }) != argv + argc;
  return startup_steps::RunStartUp(argc, argv, untilPainted,
                                   [] { return std::make_unique<TBareForm>(); });
}
