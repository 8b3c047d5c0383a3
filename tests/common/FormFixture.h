// Fixtures for tests that put controls on a form on the screen and drive them through the framework's input
// path with the test driver.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "tests/support/TestDriver.h"

// A driver whose failures are the test's failures.
std::unique_ptr<TTestDriver> NewTestDriver(int WatchdogSeconds = 60);
// A form (not shown yet) placed at (Left, Top) of the first monitor's work area.
TForm* NewWorkAreaForm(Integer Left, Integer Top, Integer Width, Integer Height);
// Grabs Control into the temporary folder as kez_<Name>.png after letting it paint; the file's path.
QString GrabPng(TTestDriver* Driver, TWinControl* Control, const QString& Name);

// Frees every component the application owns (the windows a test made) and resets the application's state.
void FreeApplicationComponents();

// A control of class T owned by Owner, on Parent within Bounds, named Name when one is given.
template <class T>
T* AddControl(TComponent* Owner, TWinControl* Parent, const TRect& Bounds, const String& Name = String()) {
  auto* C = new T(Owner);
  if (!Name.isEmpty()) C->SetName(Name);
  C->SetParent(Parent);
  C->SetBoundsRect(Bounds);
  return C;
}

// A test whose windows the application owns: the driver, and after each test every window the application
// owns freed and the application reset.
class TApplicationTest : public ::testing::Test {
 protected:
  void StartDriver(int WatchdogSeconds = 60) { Driver = NewTestDriver(WatchdogSeconds); }
  void TearDown() override;

  std::unique_ptr<TTestDriver> Driver;
};

// The driver and one form on the work area; the form is freed after each test.
class TFormTest : public ::testing::Test {
 protected:
  // The driver and the form; Show() puts it on the screen.
  void MakeForm(Integer Left, Integer Top, Integer Width, Integer Height, int WatchdogSeconds = 60);
  void Show(int Ms = 10);
  // Frees the form and the driver; a second call does nothing.
  void TearDown() override;
  // A control of class T on the form at (X, Y), W wide and H high (its own height when H is 0).
  template <class T>
  T* Place(Integer X, Integer Y, Integer W, Integer H = 0) {
    auto* C = new T(Form);
    C->SetParent(Form);
    C->SetBounds(X, Y, W, H > 0 ? H : C->Height());
    return C;
  }
  // A control of class T filling the form's client area.
  template <class T>
  T* PlaceClient() {
    auto* C = new T(Form);
    C->SetParent(Form);
    C->SetAlign(alClient);
    return C;
  }

  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
};

// A form over the test database: the connection and the data sets are owned by Owner, freed after the form.
class TDbFormTest : public TFormTest {
 protected:
  // The driver, the form and the connection.
  void MakeDbForm(Integer Left, Integer Top, Integer Width, Integer Height, int WatchdogSeconds = 60);
  // A button elsewhere on the form that takes the focus away from the control under test.
  void AddOther(Integer X, Integer Y);
  void TearDown() override;
  // Clicks Other: the control under test loses the focus.
  void Leave();
  // Makes the test's own tables through psql and lets the test login use them; they are dropped after the test.
  // Each of Names gets this process's id appended (parallel test programs share the database); Sql names them
  // %1, %2 and so on. Returns the tables' names.
  QStringList MakeTables(const QStringList& Names, const QString& Sql);

  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TButton* Other = nullptr;

 private:
  QStringList FTables;
};
