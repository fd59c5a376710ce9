#include <QApplication>
#include <memory>

#include "StartUp.h"
#include "Unit2.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  return RunApplication(application, [] { return std::make_unique<TForm2>(); });
}
