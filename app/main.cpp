#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Form2Window.h"
#include "StartUp.h"

int main(int argc, char* argv[]) {
  // Before the application object, which needs a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Usage("/dev/ttyUSB0").c_str(), stdout);
      return 0;
    }
  }
  // The application object takes Qt's own options out of argv first.
  QApplication application(argc, argv);
  const TCommandLine line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), {"-maximized", "-iconic"});
  if (!line.Error.empty()) {
    std::fprintf(stderr, "satwatcher: %s (see satwatcher --help)\n", line.Error.c_str());
    return 2;
  }
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  return RunApplication(application,
                        [&line] { return std::make_unique<TForm2Window>(nullptr, line.Options); });
}
