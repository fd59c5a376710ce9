#include <gtest/gtest.h>

#include <QCoreApplication>

// The control receives through Qt's event loop, so the tests need an
// application object to pump it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
