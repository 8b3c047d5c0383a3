/*
 * Gives each test a fresh two-row table, a form over it and an open dataset standing on id 1.
 * Tests change data through the controls and Post, then read it back with Row, which asks the
 * server through psql and not the dataset.
 */
#include "tests/grid/editors/dbctrls2/Fixture.h"

#include "tests/common/TestEnv.h"

TFormatSettings DotFormatSettings() {
  TFormatSettings S = TFormatSettings::Create();
  S.DecimalSeparator = QChar('.');
  S.ThousandSeparator = QChar(',');
  return S;
}

void ControlsDb::SetUp() {
  REQUIRE_TEST_DB();
  // Row 2 is Null apart from its id and "maybe", a text outside the check box lists.
  Table = MakeTables({"ctl2"}, "create table %1 (id integer primary key, price numeric(12,2), qty integer, "
                              "flag boolean, yn varchar(5), photo bytea, note text); "
                              "insert into %1 values (1, 1234.5, 10, true, 'Y', null, 'a'), "
                              "(2, null, null, null, 'maybe', null, null)")[0];
  MakeDbForm(60, 40, 460, 340, 120);
  AddOther(340, 260);
  Data = new TADOTable(&Owner);
  Data->SetConnection(Conn);
  Data->SetTableName(Table);
  Reopen();
  Source = TestDb::NewSource(&Owner, Data);
  Show();
}

// Needed after psql changes a row, since the open dataset would not show it.
void ControlsDb::Reopen() {
  Data->Close();
  Data->Open();
  Data->SetSort("id");  // updated rows move in the server's order
  Data->First();
}

void ControlsDb::Post() {
  // In browse state there is nothing to post, so tests may call this after a step that should
  // change nothing.
  if (Data->State() == dsEdit || Data->State() == dsInsert) Data->Post();
}

QString ControlsDb::Row(const char* Column, Integer Id) {
  return Psql(QStringLiteral("select %1 from %2 where id = %3").arg(Column, Table).arg(Id));
}

QString ControlsDb::Png(const char* Name, TWinControl* What) {
  return GrabPng(Driver.get(), What ? What : Form, QString("dbctrls2_%1").arg(Name));
}
