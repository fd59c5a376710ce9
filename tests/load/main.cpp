#include <gtest/gtest.h>

#include <QApplication>

#include "Platform.h"

int main(int argc, char* argv[]) {
  // Also for test discovery, which runs without the tests' environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  RegisterFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
