#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <memory>

#include "StartUp.h"
#include "Unit2.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Read as a picture: QIcon given a name without a suffix looks its kind up
  // in the MIME database, which costs start-up time and half a megabyte.
  QApplication::setWindowIcon(QIcon(QPixmap(QStringLiteral(":/MAINICON"))));
  return RunApplication(application, [] { return std::make_unique<TForm2>(); });
}
