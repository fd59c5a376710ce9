#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Form2Window.h"
#include "StartUp.h"

int main(int argc, char* argv[]) {
  // All before the application object, which needs a display: Qt's own
  // options are passed over here and taken by it.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const TCommandLine line = ParseCommandLine(arguments, QtOptions());
  if (line.Help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (!line.Error.empty()) {
    std::fprintf(stderr, "satwatcher: %s\n", RefusedText(line.Error).c_str());
    return 2;
  }
  if (const std::string missing = MissingDisplay(arguments); !missing.empty()) {
    std::fprintf(stderr, "satwatcher: %s\n", missing.c_str());
    return 1;
  }
  const std::unique_ptr<QApplication> application = MakeApplication(argc, argv);
  SetProgramIcon(QStringLiteral(":/MAINICON"));
  return RunApplication(*application,
                        [&line] { return std::make_unique<TForm2Window>(nullptr, line.Options); });
}
