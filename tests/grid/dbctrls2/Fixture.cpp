/*
 * Gives each test a live form over a two-row PostgreSQL table. SetUp creates the table as the
 * postgres role, then connects through ADO as the test user, so controls and checks use separate
 * sessions. A test edits through a control, calls Leave and Post to push the value down, then
 * reads the stored column with Row, which bypasses the data set. TearDown undoes this in reverse,
 * ending with the table.
 */
#include "tests/grid/dbctrls2/Fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include "tests/common/TestEnv.h"

// Output is unaligned and without headers, so a single column comes back bare: row 1 gives
// "1234.50" for price and "t" for flag. SQL null and an empty string both come back empty. A
// nonzero exit code records a failure but still returns.
QString Psql(const QString& Statement) {
  QProcess P;
  P.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d",
                                   TestEnv::PgDatabase(), "-v", "ON_ERROR_STOP=1", "-qAt", "-c", Statement});
  P.waitForFinished(60000);
  if (P.exitCode() != 0) ADD_FAILURE() << "psql: " << P.readAllStandardError().toStdString();
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

TFormatSettings DotFormatSettings() {
  TFormatSettings S = TFormatSettings::Create();
  S.DecimalSeparator = QChar('.');
  S.ThousandSeparator = QChar(',');
  return S;
}

void ControlsDb::SetUp() {
  REQUIRE_TEST_DB();
  // The process id keeps concurrent test processes apart; tests within one process reuse the name,
  // hence the drop first.
  Table = "ctl2_" + QString::number(QCoreApplication::applicationPid());
  Psql(QStringLiteral("drop table if exists %1; "
                      "create table %1 (id integer primary key, price numeric(12,2), qty integer, "
                      "flag boolean, yn varchar(5), photo bytea, note text); "
                      "insert into %1 values (1, 1234.5, 10, true, 'Y', null, 'a'), "
                      "(2, null, null, null, 'maybe', null, null); "
                      "grant all on %1 to %2")
           .arg(Table, TestEnv::PgUser()));
  Driver = std::make_unique<TTestDriver>(120);
  Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  Conn = new TADOConnection(&Owner);
  Conn->SetLoginPrompt(false);
  Conn->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  Conn->Open();
  Data = new TADOTable(&Owner);
  Data->SetConnection(Conn);
  Data->SetTableName(Table);
  Reopen();
  Source = new TDataSource(&Owner);
  Source->SetDataSet(Data);
  const TRect Work = Screen->Monitors(0)->WorkareaRect();
  Form = NewObject<TForm>(nullptr, 0);
  Form->SetBounds(Work.Left + 60, Work.Top + 40, 460, 340);
  Other = new TButton(Form);
  Other->SetParent(Form);
  Other->SetBounds(340, 260, 100, 25);
  Form->Show();
  Driver->ProcessEvents(10);
}

void ControlsDb::TearDown() {
  // TearDown runs even when SetUp stopped at the database check, before anything was built.
  if (!Driver) return;
  delete Form;
  Driver->ProcessEvents(10);
  Driver.reset();
  // Releases the connection before the drop, because DROP TABLE waits for locks held by other
  // sessions.
  Owner.DestroyComponents();
  Psql(QStringLiteral("drop table if exists %1").arg(Table));
}

void ControlsDb::Reopen() {
  Data->Close();
  Data->Open();
  Data->SetSort("id");  // updated rows move in the server's order
  Data->First();
}

void ControlsDb::Leave() {
  Driver->Click(Other);
  Driver->ProcessEvents(10);
}

void ControlsDb::Post() {
  if (Data->State() == dsEdit || Data->State() == dsInsert) Data->Post();
}

QString ControlsDb::Row(const char* Column, Integer Id) {
  return Psql(QStringLiteral("select %1 from %2 where id = %3").arg(Column, Table).arg(Id));
}

// A null What captures the whole form.
QString ControlsDb::Png(const char* Name, TWinControl* What) {
  Driver->ProcessEvents(20);
  const String File = QDir::temp().filePath(QString("kez_dbctrls2_%1.png").arg(Name));
  EXPECT_TRUE(Driver->SavePng(What ? What : Form, File));
  return File;
}
