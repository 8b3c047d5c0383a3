// The warehouse and request windows against a database of their own in the test cluster: the data module and
// the program's windows are created once, as the program creates them, and live for the whole test program;
// every test drives them through the GUI test driver and checks the database with psql.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/app/AppWindowTest.h"


namespace Wh {
// The tests' database.
QString Database();
// psql as the cluster's superuser on the tests' database; rows by line, columns by "|".
QString Sql(const QString& Statement);
// psql as Login (password Login + "-demo"), each statement in a transaction of its own that is rolled back; the
// SQLSTATE of each ("00000" when it ran).
QStringList StatesAs(const QString& Login, const QStringList& Statements);
}  // namespace Wh

class WarehouseTest : public TAppWindowTest {
 protected:
  void SetUp() override;

  // Double-clicks the grid's current row; InWindow, when given, runs in the modal window that opens.
  void DblClickRow(TDBGridEh* Grid, std::function<void()> InWindow = nullptr);
  // Makes the record with Field = Value current (a failure when there is none).
  void Go(TDataSet* DataSet, const QString& Field, const Variant& Value);
  // Picks an item by its name in the items list that a "..." button opened.
  void PickItem(TControl* Button, const QString& Marka, const QString& Refusal = QString());
};
