// The main of a Qt suite that makes windows: a QApplication, on the offscreen
// platform unless QT_QPA_PLATFORM names another, with the form's font
// substitutions as the program has them.

#include <gtest/gtest.h>

#include <QApplication>

#include "Fonts.h"

int main(int argc, char* argv[]) {
  // Also for test discovery, which runs without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  RegisterFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
