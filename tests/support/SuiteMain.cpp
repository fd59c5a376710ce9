// The main of a Qt suite that makes no window. The serial control receives
// through Qt's event loop, so the suite has an application object to pump it.

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
