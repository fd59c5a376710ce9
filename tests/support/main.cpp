// The main of every Qt suite. The serial control receives through Qt's event
// loop, so each suite has an application object to pump it; a suite that
// makes widgets (SATWATCHER_SUITE_MAKES_WINDOWS) has a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names another, and the form's
// font substitutions, as the program has them.

#include <gtest/gtest.h>

#ifdef SATWATCHER_SUITE_MAKES_WINDOWS
#include <QApplication>

#include "Fonts.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char* argv[]) {
#ifdef SATWATCHER_SUITE_MAKES_WINDOWS
  // Also for test discovery, which runs without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  RegisterFontSubstitutions();
#else
  QCoreApplication application(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
