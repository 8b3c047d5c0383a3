// What the application's window tests share: the GUI test driver over the program's windows (its failures are
// the test's), the program's own error display, and at the end of each test every expected box seen.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <ostream>

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "tests/support/TestDriver.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }

class TAppWindowTest : public ::testing::Test {
 protected:
  // The driver (a modal loop longer than WatchdogSeconds fails the test) and the program's error display.
  void StartDriver(int WatchdogSeconds);
  // Checks that every expected box was seen; frees the driver.
  void TearDown() override;

  // Shows Form modally over DataSet (opened before, closed after, unless null); InForm runs while it is up and
  // must close it.
  void ShowWindow(TCustomForm* Form, TDataSet* DataSet, std::function<void()> InForm);
  // Clicks Control, which opens a modal window; InWindow runs while it is up.
  void ClickInto(TControl* Control, std::function<void()> InWindow);
  // Replaces an edit's text by typing (focus, empty the box, type).
  void TypeInto(TWinControl* Edit, const QString& Text);

  std::unique_ptr<TTestDriver> Driver;
};
