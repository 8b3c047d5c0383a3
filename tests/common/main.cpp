// Test entry point: a Qt application object (offscreen under ctest) for every test program.
#include <QApplication>
#include <gtest/gtest.h>

#include "framework/rtl/Verification.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // A verification failure names the test that got there.
  SetVerifyRunningTest([]() -> std::string {
    const ::testing::TestInfo* T = ::testing::UnitTest::GetInstance()->current_test_info();
    return T ? std::string(T->test_suite_name()) + "." + T->name() : std::string();
  });
  return RUN_ALL_TESTS();
}
