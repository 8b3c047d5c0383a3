// The production windows against a database of their own in the test cluster: the data module and the program's
// windows are created once, as the program creates them, and live for the whole test program. A product of its own
// (routing with two operations, a material in stock and a request line in work) is seeded once with SQL; the tests
// drive the windows through the GUI test driver, log in as the demo logins, and check the database with psql.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "framework/controls/DBCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "grid/lookup/DBLookupEh.h"
#include "tests/app/AppWindowTest.h"

namespace Production {
// psql as the cluster's superuser on the program's database; rows by line, columns by "|".
QString Sql(const QString& Statement);
QString DatabaseName();

// The seeded product: its item, material, routing operations (first and second), request line and document.
struct TSeed {
  QString Product, Material, Op1, Op2, Line, Doc, Line2;
  QString ProductMarka;
};
const TSeed& Seed();

// Every time-sheet cell that differs from the hours summed from the shift records (and every worker-day with hours
// but without a time-sheet row), one per line as "w_id/smena/yyyy-mm-dd: sheet N, records M"; empty when they agree.
QString TimeSheetMismatches();

// The text a data-bound label shows.
QString Shown(TDBText* Label);

// What accepting says of records without material use: one box naming each by its worker, product and operation.
QString NoMaterialText(const std::vector<int>& Records);
}  // namespace Production

class ProductionTest : public TAppWindowTest {
 protected:
  void SetUp() override;

  // Connects as a demo login and applies what the login applies: session state, rights, the hidden mark.
  void LoginAs(const QString& Name);
  // Shows the production form as its menu item does; InForm runs while it is up and must close it (or leave it to
  // CloseProduction).
  void ShowProduction(const std::function<void()>& InForm);
  // Inside the production form: chooses the shift and the day as a user does (radio button; date and Enter).
  void ChooseShiftAndDay(int Shift, const QDate& Day);
  // Opens a lookup's drop-down, moves its list to the entry with this text and takes it with Enter.
  void PickFromLookup(TDBLookupComboboxEh* Box, const QString& Text);
  // In the entry dialog of "Добавить": the seeded product, the request line and the worker, nothing typed.
  void PickLineAndWorker(const QString& Line, const QString& WorkerName);
  // In the entry dialog of "Добавить": the seeded product, the request line, the worker and the numbers; then
  // "Запись". Returns the new record's id (0 when nothing was stored).
  int EnterRecord(const QString& Line, const QString& WorkerName, const QString& Quantity, const QString& Hours);
  // "Добавить" with EnterRecord, then "Выход".
  int AddRecord(const QString& WorkerName, const QString& Quantity, const QString& Hours,
                const QString& Line = QString());
  // The grid's list positioned on a record.
  void GoToRecord(int Id);
};

// Persons of the demo floor used by the tests.
extern const QString Ivanov;   // id 5
extern const QString Kuznetsov;  // id 6
extern const QString Smirnov;  // id 7
