// Test entry point: a Qt application object (offscreen under ctest) for every test program.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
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
  // A message box that nobody answers (an error shown where the test has no driver to answer it) would keep the
  // program waiting until ctest's time runs out: after half a minute it fails the test, naming the box, and is
  // closed; further such boxes of a test that failed so are closed at once. The timer only fires while a loop
  // handles events, as the box's own loop does.
  QTimer watchdog;
  QPointer<QMessageBox> watched;
  QElapsedTimer since;
  const ::testing::TestInfo* failedTest = nullptr;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (box != watched.data()) {
      watched = box;
      since.start();
      if (!box || test != failedTest) return;
    } else if (!box || since.elapsed() < 30000) {
      return;
    }
    ADD_FAILURE() << "A message box nobody answered: \"" << box->windowTitle().toStdString() << "\": \""
                  << box->text().toStdString() << "\"";
    failedTest = test;
    watched = nullptr;
    if (QAbstractButton* esc = box->escapeButton())
      esc->click();
    else
      box->reject();
  });
  watchdog.start(1000);
  return RUN_ALL_TESTS();
}
