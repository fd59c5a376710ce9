#include <QApplication>
#include <memory>

#include "Form2Window.h"
#include "StartUp.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  return RunApplication(application, [] { return std::make_unique<TForm2Window>(); });
}
