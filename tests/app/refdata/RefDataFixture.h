// The reference-data windows against a database of their own in the test cluster: the data module and the
// windows are created once, as the program creates them, and live for the whole test program; every test
// drives them through the GUI test driver and checks the database with psql.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "app/shared/RefDataForms.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "tests/app/AppWindowTest.h"

// psql as the cluster's superuser on the tests' database; the output (rows by line, columns by "|").
QString Sql(const QString& Statement);
// A text as a literal for the psql statements of the tests.
QString Lit(const QString& Text);

class RefDataTest : public TAppWindowTest {
 protected:
  void SetUp() override;

  // Puts a list back into maintenance mode after a test used it as a picker (as the menu and a fresh start
  // would show it): Tag 0, every button and the filter edit visible, no filter.
  static void ResetList(TRefListForm* List);
  // The text of a field of the data set's current record.
  static QString Field(TDataSet* DataSet, const QString& Name);
};

// Texts that must reach the database unchanged: a name with an apostrophe and a statement-like text.
extern const QString ApostropheName;
extern const QString HostileName;
