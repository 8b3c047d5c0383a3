/*
 * Creates the driver, form, connection and tables that a test of on-screen controls uses, and
 * takes them down again. MakeForm or MakeDbForm has to run first, because Show and Leave use the
 * driver and form it sets up. Teardown goes from the user to the used: the form, then the data
 * components, then the tables.
 */
#include "tests/common/FormFixture.h"

#include <QDir>

#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

std::unique_ptr<TTestDriver> NewTestDriver(int WatchdogSeconds) {
  auto Driver = std::make_unique<TTestDriver>(WatchdogSeconds);
  // ADD_FAILURE is non-fatal, so the test body runs on after a driver failure.
  Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  return Driver;
}

TForm* NewWorkAreaForm(Integer Left, Integer Top, Integer Width, Integer Height) {
  const TRect Work = Screen->Monitors(0)->WorkareaRect();
  auto* Form = NewObject<TForm>(nullptr, 0);
  Form->SetBounds(Work.Left + Left, Work.Top + Top, Width, Height);
  return Form;
}

QString GrabPng(TTestDriver* Driver, TWinControl* Control, const QString& Name) {
  Driver->ProcessEvents(20);
  const QString File = QDir::temp().filePath("kez_" + Name + ".png");
  EXPECT_TRUE(Driver->SavePng(Control, File)) << File.toStdString();
  return File;
}

void FreeApplicationComponents() {
  // Walks a copy, since deleting a component can change the owner's list.
  for (TComponent* C : std::vector<TComponent*>(Application->ComponentList())) delete C;
  Application->Reset();
}

void TApplicationTest::TearDown() {
  Driver.reset();
  FreeApplicationComponents();
}

void TFormTest::MakeForm(Integer Left, Integer Top, Integer Width, Integer Height, int WatchdogSeconds) {
  Driver = NewTestDriver(WatchdogSeconds);
  Form = NewWorkAreaForm(Left, Top, Width, Height);
}

void TFormTest::Show(int Ms) {
  Form->Show();
  Driver->ProcessEvents(Ms);
}

void TFormTest::TearDown() {
  delete Form;
  Form = nullptr;
  if (!Driver) return;
  // The driver outlives the form so that events left by its destruction can still be processed.
  Driver->ProcessEvents(10);
  Driver.reset();
}

void TDbFormTest::MakeDbForm(Integer Left, Integer Top, Integer Width, Integer Height, int WatchdogSeconds) {
  MakeForm(Left, Top, Width, Height, WatchdogSeconds);
  Conn = TestDb::Connect(&Owner);
}

void TDbFormTest::AddOther(Integer X, Integer Y) { Other = Place<TButton>(X, Y, 100, 25); }

void TDbFormTest::TearDown() {
  TFormTest::TearDown();
  // Closes the connection before the drop, which would otherwise wait on locks its open
  // transactions hold.
  Owner.DestroyComponents();
  if (!FTables.isEmpty()) TestDb::Psql("drop table if exists " + FTables.join(", "));
  FTables.clear();
}

QStringList TDbFormTest::MakeTables(const QStringList& Names, const QString& Sql) {
  QStringList Tables;
  for (const QString& N : Names) Tables << N + "_" + TestDb::TableSuffix();
  QString Create = Sql;
  // Each arg() fills the lowest-numbered marker left, so the first name replaces every %1, the
  // next every %2.
  for (const QString& T : Tables) Create = Create.arg(T);
  FTables = Tables;
  const QString List = Tables.join(", ");
  TestDb::Psql("drop table if exists " + List + "; " + Create + "; grant all on " + List + " to " + TestEnv::PgUser());
  return Tables;
}

void TDbFormTest::Leave() {
  Driver->Click(Other);
  Driver->ProcessEvents(10);
}
