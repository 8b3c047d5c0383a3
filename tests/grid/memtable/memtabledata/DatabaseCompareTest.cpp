// Filter texts and aggregates of the storage against PostgreSQL over the same rows: the row sets of the
// filters and the values of SUM, AVG, MIN, MAX and COUNT must agree.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ado/ADODB.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

// Loads the same rows into a temporary PostgreSQL table and into a TMemTableDataEh, puts the same
// question to both and compares the answers. SetUp fills the two stores side by side and then
// attaches the view that the tests filter and aggregate. Filters are compared as joined lists of
// ids, aggregates as single values. No expected result is written down: the server supplies it, so
// a new case needs only its text in both dialects.
struct Row {
  int Id;
  const char* Name;  // nullptr: Null
  const char* Amount;
  const char* Dt;
};

// Ids rise with the position, which lets the unsorted view be compared with a query ordered by id.
// The names differ in case, hold a real underscore or carry zeros to trim, and each column but the
// id has Nulls.
const Row Rows[] = {
    {1, "ab", "10", "2024-03-05"}, {2, "abc", nullptr, "2023-01-01"}, {3, "xab", "30", nullptr},
    {4, "AB", "5.5", "2024-07-01"}, {5, nullptr, "-2", "2022-12-31"}, {6, "00120", "1", nullptr},
    {7, "a_c", "2", "2024-01-01"}, {8, "Bc", nullptr, nullptr}, {9, "abab", "7.25", "2021-05-05"},
};

class MemTableAgainstDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("create temp table mt (id int, name varchar(20), amount double precision, dt timestamp)");
    TMTDataStructEh* S = Data.DataStruct();
    // The order of these calls fixes the field indexes used below: 0 to 3 when storing, and 0 for
    // the id in ViewIds.
    S->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    S->BuildDataFieldForDef("NAME", ftString, 20, 0);
    S->BuildDataFieldForDef("AMOUNT", ftFloat, 0, 0);
    S->BuildDataFieldForDef("DT", ftDateTime, 0, 0);
    for (const Row& R : Rows) {
      // Numbers and dates are quoted as well; the server reads such a literal as the type of its
      // column. Null has to stay unquoted.
      auto Lit = [](const char* V) { return V ? QuotedSqlStr(String(V)) : String("null"); };
      Conn->Execute("insert into mt values (" + String::number(R.Id) + ", " + Lit(R.Name) + ", " + Lit(R.Amount) +
                    ", " + Lit(R.Dt) + ")");
      TMemoryRecordEh* M = Data.RecordsList()->NewRecord();
      M->SetDataValue(0, dvvValueEh, R.Id);
      M->SetDataValue(1, dvvValueEh, R.Name ? Variant(String(R.Name)) : Null());
      M->SetDataValue(2, dvvValueEh, R.Amount ? Variant(String(R.Amount).toDouble()) : Null());
      if (R.Dt) {
        const QDate D = QDate::fromString(R.Dt, Qt::ISODate);
        M->SetDataValue(3, dvvValueEh, VarFromDateTime(EncodeDate(Word(D.year()), Word(D.month()), Word(D.day()))));
      }
      M->Post();
    }
    View.SetMemTableData(&Data);
  }

  // The order clause is needed because the server promises no row order without one.
  String SqlIds(const String& Where) {
    TADOQuery Q(&Owner);
    Q.SetConnection(Conn);
    Q.SQL()->SetText("select id from mt where " + Where + " order by id");
    Q.Open();
    QStringList L;
    for (; !Q.Eof(); Q.Next()) L << Q.FieldByName("id")->AsString();
    return L.join(',');
  }

  // Follows the view's own order, so a row out of storage order fails the comparison too. ID > 4
  // gives "5,6,7,8,9".
  String ViewIds() {
    QStringList L;
    for (Integer I = 0; I < View.Count(); ++I) L << VarToStr(View.Value(I, 0));
    return L.join(',');
  }

  // Reads the first row without testing for the end: an aggregate query without grouping returns
  // one row even when no record matches.
  Variant SqlValue(const String& Sql) {
    TADOQuery Q(&Owner);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Sql);
    Q.Open();
    return Q.Fields()->Fields(0)->Value();
  }

  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TMemTableDataEh Data{nullptr};
  // Declared after Data, so it is destroyed before the storage it is attached to.
  TRecordsViewEh View{nullptr};
};

TEST_F(MemTableAgainstDatabase, FiltersGiveTheSameRows) {
  // The flag has to go with ilike in the server's text. For 'ab%' the exact comparison gives
  // 1,2,9, and the one without case adds 4.
  struct Case {
    const char* Filter;
    bool CaseInsensitive;
    const char* Where;
  } Cases[] = {
      {"NAME LIKE 'ab%'", false, "name like 'ab%'"},
      {"NAME LIKE 'ab%'", true, "name ilike 'ab%'"},
      {"NAME LIKE '%b%'", false, "name like '%b%'"},
      {"NAME LIKE 'a_c'", false, "name like 'a_c'"},
      {"NAME LIKE '%ab'", false, "name like '%ab'"},
      // "_" next to "%" still stands for one character, as the server reads it.
      {"NAME LIKE 'ab_%'", false, "name like 'ab_%'"},
      {"NAME LIKE '%_ab'", false, "name like '%_ab'"},
      {"NAME LIKE 'ab%%'", false, "name like 'ab%%'"},
      {"NAME = 'ab'", false, "name = 'ab'"},
      {"ID > 4", false, "id > 4"},
      {"ID <= 4", false, "id <= 4"},
      {"ID <> 4", false, "id <> 4"},
      {"AMOUNT > 2", false, "amount > 2"},
      {"AMOUNT >= 5.5", false, "amount >= 5.5"},
      {"AMOUNT = 10", false, "amount = 10"},
      {"ID IN (1, 3, 5, 11)", false, "id in (1, 3, 5, 11)"},
      {"NAME IN ('ab', 'Bc')", false, "name in ('ab', 'Bc')"},
      {"AMOUNT IS NULL", false, "amount is null"},
      {"AMOUNT IS NOT NULL", false, "amount is not null"},
      {"NAME IS NULL", false, "name is null"},
      {"NOT (ID > 3) AND AMOUNT IS NOT NULL", false, "not (id > 3) and amount is not null"},
      {"ID < 3 OR AMOUNT > 20", false, "id < 3 or amount > 20"},
      {"UPPER(NAME) = 'AB'", false, "upper(name) = 'AB'"},
      {"LOWER(NAME) = 'bc'", false, "lower(name) = 'bc'"},
      {"SUBSTRING(NAME, 2, 2) = 'ba'", false, "substring(name from 2 for 2) = 'ba'"},
      {"TRIM(NAME, '0') = '12'", false, "trim(both '0' from name) = '12'"},
      {"YEAR(DT) = 2024", false, "extract(year from dt) = 2024"},
      {"MONTH(DT) = 1 AND DAY(DT) = 1", false, "extract(month from dt) = 1 and extract(day from dt) = 1"},
      {"AMOUNT * 2 + 1 > 12", false, "amount * 2 + 1 > 12"},
  };
  for (const Case& C : Cases) {
    // Made anew for each case, so the case option does not carry over to the next filter.
    TFilterOptions O;
    if (C.CaseInsensitive) O.Include(foCaseInsensitive);
    View.SetFilterText(C.Filter, O);
    View.CheckConsistency();
    EXPECT_EQ(ViewIds().toStdString(), SqlIds(C.Where).toStdString()) << C.Filter;
  }
}

TEST_F(MemTableAgainstDatabase, AggregatesEqualTheServers) {
  // One aggregate stays active for the whole test while the filter and its expression change, so
  // each value read must reflect both.
  TMTAggregateEh* A = View.Aggregates()->Add();
  View.Aggregates()->SetActive(true);
  A->SetActive(true);
  // For ID > 5 the amounts are 1, 2, Null and 7.25: SUM is 10.25 and COUNT(AMOUNT) is 3. With only
  // Nulls or no rows, COUNT is 0 and the other functions give Null.
  struct Where {
    const char* Filter;
    const char* Sql;
  } Wheres[] = {
      {"", "true"},
      {"ID > 5", "id > 5"},
      {"AMOUNT IS NULL", "amount is null"},  // only Nulls
      {"ID > 100", "id > 100"},              // empty
  };
  const char* Funcs[] = {"SUM", "AVG", "MIN", "MAX", "COUNT"};
  for (const Where& W : Wheres) {
    View.SetFilterText(W.Filter);
    for (const char* F : Funcs) {
      A->SetExpression(String(F) + "(AMOUNT)");
      const Variant Ours = A->Value();
      const Variant Theirs = SqlValue("select " + String(F) + "(amount) from mt where " + W.Sql);
      const std::string What = std::string(F) + " where " + W.Sql;
      // Nulls are compared first, and a mismatch ends the test, so the conversion to double below
      // is reached only when both sides have a value.
      ASSERT_EQ(VarIsNull(Ours), VarIsNull(Theirs)) << What << ": " << VarToStr(Ours).toStdString();
      // A tolerance is used because floating-point sums and averages may round differently when
      // the two sides add in another order or way.
      if (!VarIsNull(Ours)) EXPECT_NEAR(double(Ours.AsDouble()), double(Theirs.AsDouble()), 1e-9) << What;
      // The direct aggregate of a view's field agrees too.
      const Variant Direct = View.CalcAggrFieldFunc("AMOUNT", F);
      ASSERT_EQ(VarIsNull(Direct), VarIsNull(Theirs)) << What << " (direct)";
      if (!VarIsNull(Direct)) EXPECT_NEAR(double(Direct.AsDouble()), double(Theirs.AsDouble()), 1e-9) << What;
    }
    // Counts rows, not amounts: under AMOUNT IS NULL it gives 2, for ids 2 and 8, where
    // COUNT(AMOUNT) gives 0.
    A->SetExpression("COUNT(*)");
    EXPECT_EQ(A->Value().AsInteger(), SqlValue(String("select count(*) from mt where ") + W.Sql).AsInteger());
  }
}

}  // namespace
