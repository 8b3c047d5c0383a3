/*
 * Drives application windows for tests through one driver per test: StartDriver must come before
 * the other helpers, and TearDown checks the expected boxes, then frees it.
 */
#include "tests/app/AppWindowTest.h"

#include "app/main/KezErp.h"
#include "tests/app/EditChoice.h"
#include "tests/common/FormFixture.h"

void TAppWindowTest::StartDriver(int WatchdogSeconds) {
  Driver = NewTestDriver(WatchdogSeconds);
  // The program's error display (the driver starts from a reset application).
  InstallAppExceptionDisplay();
}

void TAppWindowTest::TearDown() {
  if (Driver) {
    // The test may have skipped StartDriver, hence the null check above.
    EXPECT_TRUE(Driver->AllExpectationsMet()) << Driver->SeenBoxes().join(u'\n').toStdString();
  }
  Driver.reset();
}

void TAppWindowTest::ShowWindow(TCustomForm* Form, TDataSet* DataSet, std::function<void()> InForm) {
  if (DataSet) DataSet->Open();
  // Queued first, because ShowModal returns only once the window has closed.
  Driver->WhileModal(std::move(InForm));
  Form->ShowModal();
  if (DataSet) DataSet->Close();
}

void TAppWindowTest::ClickInto(TControl* Control, std::function<void()> InWindow) {
  Driver->WhileModal(std::move(InWindow));
  Driver->Click(Control);
}

void TAppWindowTest::TypeInto(TWinControl* Edit, const QString& Text) {
  Driver->Focus(Edit);
  ClearBox(Edit);
  Driver->Type(Text);
}
