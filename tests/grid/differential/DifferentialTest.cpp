// The server as the oracle: random tables (seeded; Nulls, Cyrillic and mixed-case texts with Ё and ё, negative
// and fractional amounts, dates across years, repeated keys) are loaded into PostgreSQL and into an in-memory
// table, edited alike through both, and every total a user can read is compared with what the server computes:
// data-grid footers over the in-memory table and over the server's table against SUM/COUNT/AVG, the table's own
// aggregates against SUM/COUNT/AVG/MIN/MAX, group footers of the grouping view against GROUP BY, pivot cells,
// subtotals and grand totals (Null keys, date slices by year and month) against GROUPING SETS, filter
// expressions against WHERE, sort orders against ORDER BY (the cluster's ru-RU collation), Locate and Lookup
// against SELECT, report group and grand totals against GROUP BY ROLLUP. A difference is a failure unless the
// table of rules below names it.
//
// KEZ_DIFF_ROUNDS sets the number of edit rounds (default 3), KEZ_DIFF_SEED the seed (default 56).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/pivot/PivotGridsEh.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "tests/common/FormFixture.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

// Rules by which the libraries knowingly differ from the server. Each names where it applies; the suite
// compares those cases by the library's own rule.
struct TRule {
  const char* Where;
  const char* Rule;
};
const TRule Rules[] = {
    {"sort", "the in-memory table puts Null keys first in an ascending order and last in a descending one: "
             "compared with ORDER BY ... NULLS FIRST / NULLS LAST"},
    {"filter", "a filter compares a Null number as smaller than every number and a Null text as an empty text, "
               "where SQL's comparison with Null is unknown: 'qty < 0' is compared with 'qty < 0 OR qty IS NULL', "
               "'name <> x' with 'COALESCE(name, '') <> x'"},
    {"filter", "a comparison with Null ('= Null', '<> Null') tests for Null: compared with IS NULL, IS NOT NULL"},
    {"footer", "a data-grid count footer counts every row shown: compared with COUNT(*); a sum or average footer "
               "of no values shows 0 where the server gives NULL"},
    {"pivot", "a pivot Count cell of a group whose values are all Null is empty: compared with NULLIF(COUNT(x), 0)"},
    {"report", "the report engine reads a Null number as 0 in SUM, MIN, MAX and AVERAGE, and AVERAGE divides by "
               "every record of the group: compared with the aggregates of COALESCE(amount, 0)"},
};

// An unset or empty variable gives Default, while text that does not start with a number gives 0,
// as atoi does. KEZ_DIFF_ROUNDS=0 is therefore usable: it compares the freshly loaded data and
// makes no edits.
int EnvInt(const char* Name, int Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::atoi(V) : Default;
}

// A value as text, the same for both sides: Null as "∅", dates as yyyy-mm-dd, numbers to 4 decimals.
String KeyText(const Variant& V) {
  // Null is handled first, because the later branches read a typed value out of the Variant.
  if (V.IsNull() || V.IsEmpty()) return String::fromUtf8("∅");
  // Dates are caught before the numeric branch, which would otherwise print them as plain numbers
  // that cannot match the server's text.
  if (V.VarType() == varDate) return FormatDateTime("yyyy-mm-dd", V.AsDateTime());
  if (VarIsStr(V)) return V.AsString();
  // The fixed four decimals make an integer 3 and a numeric 3.00 both read "3.0000", so the column
  // type does not show up as a difference.
  return QString::number(V.AsDouble(), 'f', 4);
}

// B is the expected value: the tolerance grows with its size but not below Tol itself. With the
// default Tol, 50000 allows a gap of 0.05 and 0.5 allows 0.000001. Null equals Null alone, so a 0
// where the server has Null is a difference.
bool SameNumber(const Variant& A, const Variant& B, double Tol = 1e-6) {
  const bool NA = A.IsNull() || A.IsEmpty(), NB = B.IsNull() || B.IsEmpty();
  if (NA || NB) return NA == NB;
  const double X = A.AsDouble(), Y = B.AsDouble();
  return std::fabs(X - Y) <= Tol * std::max(1.0, std::fabs(Y));
}

// SQL text literal (quotes doubled).
String Lit(const String& S) { return u'\'' + String(S).replace("'", "''") + u'\''; }

struct TRow {
  // Id pairs a row of the in-memory table with its row on the server. RandomChange finds the
  // server's row by it, and filters and searches compare sets of it.
  Integer Id;
  Variant Name, Cat, Amount, Qty, D;
};

class Differential : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(10, 10, 900, 640, 600);
    Table = "diff_rows" + TestDb::TableSuffix();
    // googletest builds a new fixture for each test, so both tests start from the same seed and
    // repeat their data when run again with it. The distributions are library-defined, so another
    // standard library may draw other rows from the same seed.
    Rng.seed(unsigned(EnvInt("KEZ_DIFF_SEED", 56)));
  }
  void TearDown() override {
    // Conn and Server are tested because set-up may end before they exist. The drop needs a live
    // connection, so it comes before the base class tears down.
    if (Conn && Conn->Connected()) {
      if (Server) Server->Close();
      Conn->Execute("drop table if exists " + Table);
    }
    TDbFormTest::TearDown();
  }

  // ---- the data ----------------------------------------------------------------------------------------------
  std::mt19937 Rng;
  // Gives 0 to N - 1, so N must be at least 1. Every random choice goes through Rng, so adding,
  // removing or reordering a draw changes all the data that follows for a given seed.
  int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Rng); }
  // Chance(15) is true for the draws 0 to 14 out of 0 to 99.
  bool Chance(int Percent) { return Pick(100) < Percent; }
  Variant RandomName() {
    static const char* Names[] = {"Ёлка", "ёлка", "Елка", "елка", "ЕЛКА", "Ель",  "ель",   "Жёлудь", "жёлудь",
                                  "Арбуз", "арбуз", "Apple", "apple", "Zebra", "Яблоко", "яблоко", "Ящик", "О'Нил",
                                  "ёж",   "Еж",   "мир",  "Мир"};
    // A Null name costs one draw and a real one costs two, which shifts the draws after it.
    if (Chance(10)) return Null();
    return Variant(String::fromUtf8(Names[Pick(int(std::size(Names)))]));
  }
  Variant RandomCat() {
    // Few categories over many rows give large groups, and the pair "Б" and "б" checks that keys
    // differing in case alone stay apart.
    static const char* Cats[] = {"А", "Б", "В", "б"};
    if (Chance(15)) return Null();
    return Variant(String::fromUtf8(Cats[Pick(4)]));
  }
  Variant RandomAmount() {
    if (Chance(15)) return Null();
    // Drawing whole hundredths, such as -12345 for -123.45, keeps the amount within the two
    // decimals of numeric(12,2), so the server does not round what it stores.
    return Variant(double(std::uniform_int_distribution<int>(-100000, 100000)(Rng)) / 100);
  }
  // Pick(101) - 50 covers -50 to 50, so sums can cancel out and the filters on negative and small
  // quantities have rows to find.
  Variant RandomQty() { return Chance(15) ? Null() : Variant(Integer(Pick(101) - 50)); }
  Variant RandomDate() {
    if (Chance(10)) return Null();
    // Years run from 2019 to 2024. Days stop at 28 so that any drawn month accepts them.
    return Variant(EncodeDate(Word(2019 + Pick(6)), Word(1 + Pick(12)), Word(1 + Pick(28))));
  }
  // A braced list is evaluated from left to right, so the draws happen in a fixed order. As
  // arguments of an ordinary function call their order would be left to the compiler, and a seed
  // would no longer name one set of rows.
  TRow RandomRow(Integer Id) { return {Id, RandomName(), RandomCat(), RandomAmount(), RandomQty(), RandomDate()}; }

  // Turns a value into a literal for the INSERT. An integer 7 is written as 7.00, which PostgreSQL
  // converts when assigning it to the integer column.
  static String SqlValue(const Variant& V) {
    if (V.IsNull()) return "null";
    if (V.VarType() == varDate) return Lit(FormatDateTime("yyyy-mm-dd", V.AsDateTime())) + "::date";
    if (VarIsStr(V)) return Lit(V.AsString());
    return QString::number(V.AsDouble(), 'f', 2);
  }

  // Creates the server's table, fills it and then copies it into a new in-memory table. The copy
  // is read back from the server instead of being built from the drawn rows, so both sides start
  // from the values as the server stored them.
  void LoadData(int Rows) {
    Conn->Execute("drop table if exists " + Table);
    Conn->Execute("create table " + Table +
                  " (id integer primary key, name varchar(40), cat varchar(10), amount numeric(12,2), qty integer, "
                  "d date)");
    QStringList Values;
    for (Integer I = 1; I <= Rows; ++I) {
      // Ids run from 1 to Rows without gaps. CompareFilters relies on 0 not being an id.
      const TRow R = RandomRow(I);
      // The five texts go into one arg call, which substitutes them in a single pass, so a percent
      // sign inside a value would not be taken for a placeholder.
      Values << QStringLiteral("(%1, %2, %3, %4, %5, %6)")
                    .arg(R.Id)
                    .arg(SqlValue(R.Name), SqlValue(R.Cat), SqlValue(R.Amount), SqlValue(R.Qty), SqlValue(R.D));
    }
    Conn->Execute("insert into " + Table + " values " + Values.join(", "));
    // Continues after the loaded ids, so a row inserted later cannot collide with the primary key.
    NextId = Rows + 1;
    Server = TestDb::OpenTable(&Owner, Conn, Table);
    Mem = new TMemTableEh(&Owner);
    Mem->FieldDefs()->Add("id", ftInteger);
    Mem->FieldDefs()->Add("name", ftWideString, 40);
    Mem->FieldDefs()->Add("cat", ftWideString, 10);
    Mem->FieldDefs()->Add("amount", ftFloat);
    Mem->FieldDefs()->Add("qty", ftInteger);
    Mem->FieldDefs()->Add("d", ftDate);
    // Each name stands for one aggregate, with "hi" as the last branch. "c" counts the amounts
    // that are not Null, while "n" counts rows, so the two differ as soon as one amount is Null.
    for (const char* Name : {"s", "c", "n", "a", "lo", "hi"}) {
      auto* F = new TAggregateField(&Owner);
      F->SetFieldName(Name);
      F->SetExpression(String(Name) == "s"    ? "SUM(amount)"
                       : String(Name) == "c"  ? "COUNT(amount)"
                       : String(Name) == "n"  ? "COUNT(*)"
                       : String(Name) == "a"  ? "AVG(amount)"
                       : String(Name) == "lo" ? "MIN(amount)"
                                              : "MAX(amount)");
      F->SetActive(true);
      F->SetDataSet(Mem);
    }
    // The table is built from the field definitions, so they must be complete by now.
    Mem->CreateDataSet();
    Mem->SetAggregatesActive(true);
    // The select list follows the order of the field definitions above, because the copy below
    // goes by position: column 3 must be amount on both sides.
    TADOQuery* Q = TestDb::OpenQuery(&Owner, Conn, "select id, name, cat, amount, qty, d from " + Table + " order by id");
    // Attached controls are held still during the copy and released once all rows are in.
    Mem->DisableControls();
    for (; !Q->Eof(); Q->Next()) {
      Mem->Append();
      for (Integer F = 0; F < 6; ++F) Mem->Fields()->Fields(F)->SetAsVariant(Q->Fields()->Fields(F)->Value());
      Mem->Post();
    }
    Mem->EnableControls();
    Mem->First();
    Q->Close();
  }

  // One edit, insert or delete, made alike through the in-memory table and through the server's table.
  void RandomChange() {
    // Kinds 0 and 1 insert, 2 and 3 delete, 4 to 7 change one value, and 8 and 9 rewrite the row.
    // With fewer than five rows an insert is forced, so deletes cannot empty the table and the
    // pick of a record below has something to pick from.
    const int Kind = Pick(10);
    if (Kind < 2 || Mem->RecordCount() < 5) {
      // The row is drawn once, before the loop, so that both tables receive the same values.
      const TRow R = RandomRow(NextId++);
      for (TDataSet* D : {static_cast<TDataSet*>(Mem), static_cast<TDataSet*>(Server)}) {
        D->Append();
        Put(D, R);
        D->Post();
      }
      return;
    }
    // Record numbers start at 1 and Pick at 0, hence the added one.
    Mem->SetRecNo(1 + Pick(Mem->RecordCount()));
    const Integer Id = Mem->FieldByName("id")->AsInteger();
    // The server's table is placed by id, since the two tables need not hold their rows in the
    // same order. Delete and Edit act on the current record, so going on after a failed Locate
    // would change a different row; the assertion leaves this method, and the test then stops on
    // HasFatalFailure.
    ASSERT_TRUE(Server->Locate("id", Variant(Id), TLocateOptions()));
    if (Kind < 4) {
      Mem->Delete();
      Server->Delete();
      return;
    }
    // A whole row is drawn even when one value will be used, and it keeps the id of the row being
    // edited.
    TRow R = RandomRow(Id);
    for (TDataSet* D : {static_cast<TDataSet*>(Mem), static_cast<TDataSet*>(Server)}) {
      D->Edit();
      // Mostly one value changes, as a user edits a cell.
      if (Kind < 8) {
        // Kind 4 picks "name", kind 5 "cat", kind 6 "amount" and kind 7 "qty".
        const char* Field = std::array<const char*, 5>{"name", "cat", "amount", "qty", "d"}[size_t(Kind - 4)];
        const Variant V = String(Field) == "name" ? R.Name
                          : String(Field) == "cat" ? R.Cat
                          : String(Field) == "amount" ? R.Amount
                          : String(Field) == "qty" ? R.Qty : R.D;
        D->FieldByName(Field)->SetAsVariant(V);
      } else {
        Put(D, R);
      }
      D->Post();
    }
  }
  static void Put(TDataSet* D, const TRow& R) {
    // For an edited row this writes the id it already has; for an appended one it sets the key.
    D->FieldByName("id")->SetAsInteger(R.Id);
    D->FieldByName("name")->SetAsVariant(R.Name);
    D->FieldByName("cat")->SetAsVariant(R.Cat);
    D->FieldByName("amount")->SetAsVariant(R.Amount);
    D->FieldByName("qty")->SetAsVariant(R.Qty);
    D->FieldByName("d")->SetAsVariant(R.D);
  }

  // ---- the server's answers ----------------------------------------------------------------------------------
  std::vector<std::vector<Variant>> Sql(const String& Query) {
    TADOQuery* Q = TestDb::OpenQuery(&Owner, Conn, Query);
    std::vector<std::vector<Variant>> Rows;
    for (; !Q->Eof(); Q->Next()) {
      std::vector<Variant> Row;
      for (Integer F = 0; F < Q->FieldCount(); ++F) Row.push_back(Q->Fields()->Fields(F)->Value());
      Rows.push_back(std::move(Row));
    }
    Q->Close();
    delete Q;
    return Rows;
  }

  // ---- bookkeeping -------------------------------------------------------------------------------------------
  int Cases = 0;
  long Comparisons = 0;
  // Holds the first 200 messages at most, while DifferencesByArea goes on counting, so the summary
  // gives the full number after the list has stopped growing.
  QStringList Differences;
  std::map<String, int> DifferencesByArea;  // by the first word of the message
  // Records a difference instead of failing on the spot, so one run shows them all; the test fails
  // at its end if the list is not empty. What is built by the caller even when the values agree,
  // so its text must be computable in that case too. Its first word is the key in
  // DifferencesByArea: "pivot cell ..." counts under "pivot".
  void Compare(bool Same, const String& What) {
    ++Comparisons;
    if (Same) return;
    ++DifferencesByArea[What.section(u' ', 0, 0)];
    if (Differences.size() < 200) Differences << What;
  }
  // Gives text such as "filter 2, pivot 1" in the map's key order, and an empty string when
  // nothing differed.
  String Summary() const {
    QStringList Areas;
    for (const auto& [Area, N] : DifferencesByArea) Areas << QStringLiteral("%1 %2").arg(Area).arg(N);
    return Areas.join(", ");
  }

  // ---- the grids ---------------------------------------------------------------------------------------------
  TDBGridEh* FooterGrid(TDataSet* D, Integer Left, Integer Top) {
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(Left, Top, 440, 200);
    for (const char* F : {"id", "name", "amount", "qty"}) G->Columns()->Add()->SetFieldName(F);
    // Row 0 shows the sum and row 1 the average. The order in which the footers are added below
    // decides this, and CompareFooters addresses them by those row numbers.
    G->SetFooterRowCount(2);
    G->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    for (const char* F : {"amount", "qty"}) {
      TColumnEh* C = G->FindFieldColumn(F);
      TColumnFooterEh* S = C->Footers()->Add();
      S->SetValueType(fvtSum);
      // Footers are read back as displayed text, so the format sets the precision of the check:
      // four decimals move a value by at most 0.00005.
      S->SetDisplayFormat("0.0000");
      TColumnFooterEh* A = C->Footers()->Add();
      A->SetValueType(fvtAvg);
      A->SetDisplayFormat("0.0000");
    }
    G->SetDataSource(TestDb::NewSource(&Owner, D));
    return G;
  }
  // Parses the text the user would see, not an internal total. The field must have a column in the
  // grid.
  static Variant FooterNumber(TDBGridEh* G, const char* Field, Integer Row) {
    return Variant(StrToFloat(G->GetFooterValue(Row, G->FindFieldColumn(Field))));
  }

  void CompareFooters(TDBGridEh* G, const char* Who) {
    ++Cases;
    // After the count, the columns follow the order of Cells below: sum and average of amount,
    // then of qty. Cells[I] is compared with R[1 + I], so the two lists must change together.
    const auto R = Sql("select count(*), coalesce(sum(amount), 0), coalesce(avg(amount), 0), coalesce(sum(qty), 0), "
                       "coalesce(avg(qty), 0) from " + Table)[0];
    Compare(SameNumber(Variant(StrToFloat(G->GetFooterValue(0, G->Columns()->Items(0)))), R[0]),
            QStringLiteral("%1 count footer %2, COUNT(*) %3").arg(Who, G->GetFooterValue(0, G->Columns()->Items(0)),
                                                                   KeyText(R[0])));
    const std::pair<const char*, Integer> Cells[] = {{"amount", 0}, {"amount", 1}, {"qty", 0}, {"qty", 1}};
    for (size_t I = 0; I < std::size(Cells); ++I) {
      const Variant Got = FooterNumber(G, Cells[I].first, Cells[I].second);
      // SameNumber multiplies the tolerance by the size of the expected value, and the division
      // here cancels that, leaving a fixed 0.00011. For 5000 the argument is 0.000000022, and
      // times 5000 it is 0.00011 again, just enough for the rounding to four decimals.
      Compare(SameNumber(Got, R[1 + I], 0.00011 / std::max(1.0, std::fabs(R[1 + I].AsDouble()))),
              QStringLiteral("%1 footer %2/%3: %4, server %5")
                  .arg(Who, Cells[I].first)
                  .arg(Cells[I].second)
                  .arg(KeyText(Got), KeyText(R[1 + I])));
    }
  }

  void CompareTableAggregates() {
    ++Cases;
    // Nothing is coalesced here: over no values the aggregates must be Null, as on the server. The
    // columns stand in the order of Names.
    const auto R = Sql("select sum(amount), count(amount), count(*), avg(amount), min(amount), max(amount) from " +
                       Table)[0];
    const char* Names[] = {"s", "c", "n", "a", "lo", "hi"};
    for (size_t I = 0; I < 6; ++I) {
      // Aggregate fields live apart from the data fields.
      const Variant Got = Mem->AggFields()->FindField(Names[I])->Value();
      Compare(SameNumber(Got, R[I]),
              QStringLiteral("aggregate field %1: %2, server %3").arg(Names[I], KeyText(Got), KeyText(R[I])));
    }
    TAggrResultArr Res;
    // A second way to the same numbers: computed on request, not kept in aggregate fields. Both
    // bookmarks are empty, and the results are held against the totals of the whole table.
    Mem->GetAggregatedValuesForRange(TBookmark(), TBookmark(), "amount", Res,
                                     TAggrFunctionsEh{agfSumEh, agfCountEh, agfAvg, agfMin, agfMax});
    // Pairs a function with its column in R. Column 2, COUNT(*), is left out because the range
    // counts amounts that are not Null.
    const std::pair<TAggrFunctionEh, size_t> Pairs[] = {
        {agfSumEh, 0}, {agfCountEh, 1}, {agfAvg, 3}, {agfMin, 4}, {agfMax, 5}};
    for (const auto& [Fn, Col] : Pairs)
      Compare(SameNumber(Res[size_t(Fn)], R[Col]),
              QStringLiteral("range aggregate %1: %2, server %3").arg(int(Fn)).arg(KeyText(Res[size_t(Fn)]), KeyText(R[Col])));
  }

  // Group footers of the grouping view (levels cat, then name) against GROUP BY ROLLUP: footer 0 holds SUM of
  // amount and COUNT of id, footers 1 to 3 AVG, MAX and MIN of amount.
  void CompareGroups(TDBGridEh* G) {
    ++Cases;
    TDBGridEhDataGroupsEh* DG = G->DataGrouping();
    // Finds the footer definition for a column; its AggrValue then reads that total from the
    // footer row of a given group.
    auto Cell = [&](Integer Footer, const char* Field) {
      TGridDataGroupFooterEh* F = DG->Footers()->Items(Footer);
      return F->ColumnItems()->Items(F->ColumnItems()->ItemIndexByColumn(G->FindFieldColumn(Field)));
    };
    // Keys are "cat/name" with "#" for a level that is summed over: "#/#" is the grand total,
    // "А/#" a category and "А/Ёлка" a single name. grouping() separates a summed-over column from
    // a real Null key, which reads "∅"; both arrive as Null from ROLLUP.
    std::map<String, std::vector<Variant>> Expected;
    for (const auto& R : Sql("select case when grouping(cat) = 1 then '#' else coalesce(cat, '∅') end, "
                             "case when grouping(name) = 1 then '#' else coalesce(name, '∅') end, "
                             "sum(amount), count(*), avg(amount), max(amount), min(amount) from " + Table +
                             " group by rollup (cat, name)"))
      Expected[R[0].AsString() + u'/' + R[1].AsString()] = std::vector<Variant>(R.begin() + 2, R.end());
    // Collects the keys met in the grid, so that the comparison also works in the other direction
    // and finds groups the grid lacks.
    std::set<String> Seen;
    const char* What[] = {"SUM", "COUNT", "AVG", "MAX", "MIN"};
    // A std::function, because the lambda has to call itself for the child groups.
    std::function<void(TGroupDataTreeNodeEh*, const String&, Integer)> Walk =
        [&](TGroupDataTreeNodeEh* N, const String& Prefix, Integer Depth) {
          // Prefix holds the key values met on the way down. The root has none and becomes "#/#",
          // depth 1 turns "А" into "А/#", and at depth 2 "А/Ёлка" is already the full key.
          const String Key = Depth == 0 ? String("#/#") : Depth == 1 ? Prefix + "/#" : Prefix;
          Seen.insert(Key);
          auto It = Expected.find(Key);
          Compare(It != Expected.end(), "group " + Key + " has no GROUP BY row");
          // Every group shows its four footer rows; a group without them is a difference, never a check skipped.
          Compare(N->FooterItemCount() >= 4,
                  QStringLiteral("group %1 has %2 footer rows, 4 defined").arg(Key).arg(N->FooterItemCount()));
          // The totals are read only when the key is known and the four footer rows exist, since
          // the code below indexes both.
          if (It != Expected.end() && N->FooterItemCount() >= 4) {
            // Same order as What and as the SQL columns after the keys. The footer numbers 0 to 3
            // come from the order in which the test adds the footers.
            const Variant Got[] = {Cell(0, "amount")->AggrValue(N->FooterItems(0)),
                                   Cell(0, "id")->AggrValue(N->FooterItems(0)),
                                   Cell(1, "amount")->AggrValue(N->FooterItems(1)),
                                   Cell(2, "amount")->AggrValue(N->FooterItems(2)),
                                   Cell(3, "amount")->AggrValue(N->FooterItems(3))};
            for (size_t I = 0; I < 5; ++I)
              Compare(SameNumber(Got[I], It->second[I]), QStringLiteral("group %1 %2: %3, GROUP BY %4")
                                                             .arg(Key, What[I], KeyText(Got[I]), KeyText(It->second[I])));
          }
          // There are two grouping levels, so the walk does not look below depth 2.
          if (Depth < 2)
            for (Integer I = 0; I < N->Count(); ++I) {
              TGroupDataTreeNodeEh* C = N->Items(I);
              // Children that are not data groups carry no key to compare.
              if (C->NodeType() != dntDataGroupEh) continue;
              Walk(C, Depth == 0 ? KeyText(C->KeyValue()) : Prefix + u'/' + KeyText(C->KeyValue()), Depth + 1);
            }
        };
    Walk(DG->GroupDataTree()->Root(), String(), 0);
    // Seen is a set, so two grid groups with the same key count once here.
    Compare(Seen.size() == Expected.size(),
            QStringLiteral("groups %1, GROUP BY ROLLUP rows %2").arg(Seen.size()).arg(Expected.size()));
    // A GROUP BY row the grid has no group for is named, so that a lost group says which.
    for (const auto& [Key, Values] : Expected)
      if (!Seen.count(Key)) Compare(false, "group " + Key + " of GROUP BY is not in the grid");
  }

  // ---- pivot -------------------------------------------------------------------------------------------------
  struct TPivotConfig {
    QStringList Rows, Cols;             // pivot field names
    QStringList RowSql, ColSql;         // the same keys in SQL
    // Functions and FunctionSql run in parallel, as do Rows with RowSql and Cols with ColSql. The
    // SQL of a function may use amount and the k-aliases alone, because ComparePivot evaluates it
    // over a subquery that exposes nothing else.
    std::vector<TPivotValueTypeEh> Functions;
    QStringList FunctionSql;
  };
  // The grid's cells by "row keys|column keys|value index", a cleared key as "#".
  static std::map<String, Variant> PivotCells(TPivotGridEh* G, Integer R, Integer C, Integer V) {
    std::map<String, Variant> Out;
    // Skips the heading: one row on top, one for each column key, and one for value captions when
    // there are several values. One column key with three values starts at row 3, two keys with
    // two values at row 4.
    const Integer StartRow = C + (V >= 2 ? 1 : 0) + 1;
    for (Integer Row = StartRow; Row < G->FullRowCount(); ++Row) {
      TPivotCellEh* A = G->GetVisPivotGridArray(0, Row);
      // Rows that do not begin with an axis value hold no keys to read.
      if (!A || A->CelType != sctAxisValueEh) continue;
      QStringList RK;
      // VertAggrLevelRow tells how many trailing keys the row sums over. With two row keys, level
      // 0 gives "А/Ёлка", level 1 "А/#" and level 2 "#/#".
      for (Integer F = 0; F < R; ++F)
        RK << (F >= R - A->VertAggrLevelRow ? String("#") : KeyText(G->GetVisPivotGridArray(F, Row)->Value));
      for (Integer Col = R; Col < G->FullColCount(); ++Col) {
        // The line's caption stands over its first value column.
        const Integer LineCol = Col - (Col - R) % V;
        TPivotCellEh* H = G->GetVisPivotGridArray(LineCol, 1);
        TPivotCellEh* D = G->GetVisPivotGridArray(Col, Row);
        if (!H || H->CelType != sctAxisValueEh || !D || !D->IsDataKind()) continue;
        QStringList CK;
        // Column keys follow the same rule as row keys. Key F is read from heading row F + 1, as
        // row 0 lies above the keys.
        for (Integer F = 0; F < C; ++F)
          CK << (F >= C - H->HorzAggrLevelCol ? String("#") : KeyText(G->GetVisPivotGridArray(LineCol, F + 1)->Value));
        // A finished key looks like "А/#|2021-01-01|2", the last part being the position of the
        // function. ComparePivot builds the same text from the server's rows, so the two must keep
        // one format.
        Out[RK.join('/') + u'|' + CK.join('/') + u'|' + QString::number((Col - R) % V)] = D->Value;
      }
    }
    return Out;
  }
  void ComparePivot(TPivotDataSourceEh* DS, TPivotGridEh* G, const TPivotConfig& P) {
    ++Cases;
    // One data source serves all configurations, so the fields of the previous one are cleared
    // first. The whole change sits between begin and end, and the data is loaded after the
    // structure is complete.
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Clear();
    DS->ColumnFields()->Clear();
    DS->ValueFieldDefs()->Clear();
    DS->RowFields()->AddStrings(P.Rows);
    DS->ColumnFields()->AddStrings(P.Cols);
    for (TPivotValueTypeEh Fn : P.Functions) {
      TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
      V->SetPivotFieldName("amount");
      V->SetSumFunction(Fn);
    }
    DS->PivotDataStructEndUpdate();
    DS->LoadAndBuildPivotData();
    // Pending events are processed before the cells are read from the grid.
    Driver->ProcessEvents(5);
    const Integer R = Integer(P.Rows.size()), C = Integer(P.Cols.size()), V = Integer(P.Functions.size());
    const std::map<String, Variant> Got = PivotCells(G, R, C, V);
    // Every prefix of the row keys with every prefix of the column keys.
    QStringList Keys, Sets, KeyCols;
    for (Integer I = 0; I < R + C; ++I) {
      // Keys are numbered through rows and then columns: with two row keys, k0 and k1 are rows and
      // k2 is the first column key.
      const String K = QStringLiteral("k%1").arg(I);
      Keys << (I < R ? P.RowSql[I] : P.ColSql[I - R]) + " as " + K;
      // grouping() is asked before the Null test, since a summed-over key is Null as well. A date
      // cast to text in ISO style matches the yyyy-mm-dd of KeyText.
      KeyCols << QStringLiteral("case when grouping(%1) = 1 then '#' when %1 is null then '∅' else %1::text end").arg(K);
    }
    // Pairs each prefix length of the row keys, from none to all, with each one of the column
    // keys. Two row keys and one column key give 3 * 2 = 6 sets, from (k0, k1, k2) down to the
    // empty set, the grand total.
    for (Integer I = 0; I <= R; ++I)
      for (Integer J = 0; J <= C; ++J) {
        QStringList S;
        for (Integer K = 0; K < I; ++K) S << QStringLiteral("k%1").arg(K);
        for (Integer K = 0; K < J; ++K) S << QStringLiteral("k%1").arg(R + K);
        Sets << u'(' + S.join(", ") + u')';
      }
    QStringList Fns;
    for (const String& F : P.FunctionSql) Fns << F;
    const auto Rows = Sql("select " + KeyCols.join(", ") + ", " + Fns.join(", ") + " from (select " + Keys.join(", ") +
                          ", amount from " + Table + ") s group by grouping sets (" + Sets.join(", ") + ")");
    std::set<String> Matched;
    for (const auto& Row : Rows) {
      QStringList RK, CK;
      for (Integer I = 0; I < R; ++I) RK << Row[size_t(I)].AsString();
      for (Integer I = 0; I < C; ++I) CK << Row[size_t(R + I)].AsString();
      for (Integer I = 0; I < V; ++I) {
        const String Key = RK.join('/') + u'|' + CK.join('/') + u'|' + QString::number(I);
        auto It = Got.find(Key);
        const Variant Want = Row[size_t(R + C + I)];
        // A missing cell stands in as Null for the message, but the comparison below still demands
        // that the cell exists: a lost cell is a difference even where the server's value is Null.
        const Variant Have = It == Got.end() ? Variant(Null()) : It->second;
        Compare(It != Got.end() && SameNumber(Have, Want),
                QStringLiteral("pivot %1 cell %2: %3, GROUPING SETS %4")
                    .arg(P.Rows.join(',') + '/' + P.Cols.join(','), Key, It == Got.end() ? String("no cell") : KeyText(Have),
                         KeyText(Want)));
        Matched.insert(Key);
      }
    }
    // Cells of no server group hold nothing.
    for (const auto& [Key, Value] : Got)
      if (!Matched.count(Key)) Compare(Value.IsNull() || Value.IsEmpty(), "pivot cell " + Key + " of no group: " + KeyText(Value));
  }

  // ---- filters, sorts, locating ------------------------------------------------------------------------------
  std::set<Integer> MemIds() {
    // Walks the rows the table currently shows, so an active filter applies. The walk moves the
    // current record, and controls are held off meanwhile. The result is a set, so the order of
    // rows plays no part.
    std::set<Integer> Ids;
    Mem->DisableControls();
    for (Mem->First(); !Mem->Eof(); Mem->Next()) Ids.insert(Mem->FieldByName("id")->AsInteger());
    Mem->EnableControls();
    return Ids;
  }
  std::set<Integer> SqlIds(const String& Where) {
    std::set<Integer> Ids;
    for (const auto& R : Sql("select id from " + Table + " where " + Where)) Ids.insert(R[0].AsInteger());
    return Ids;
  }
  void CompareFilters() {
    const Variant Drawn = RandomName();
    // Without its apostrophe the name needs no escaping inside the filter text. О'Нил becomes
    // ОНил, a name no row has, so that draw checks filters without an exact match.
    const String Name = Drawn.IsNull() ? String::fromUtf8("Ель") : Drawn.AsString().replace("'", "");
    // Gives -100.0 to 99.9 in steps of 0.1, so one decimal in the text states the limit exactly.
    const double Limit = double(Pick(2000) - 1000) / 10;
    const String L = QString::number(Limit, 'f', 1);
    // Left the filter, right the WHERE that must select the same ids. Where a Null row passes the
    // filter, the SQL says so explicitly. "amount > L" needs no addition, as a Null counts as
    // smaller and fails on both sides. "not (amount < 0)" needs none either: the filter finds a
    // Null amount smaller and rejects it, and SQL gets an unknown and rejects it too.
    const std::pair<String, String> Cases2[] = {
        {"amount > " + L, "amount > " + L},
        {"amount <= " + L + " or qty = 3", "amount <= " + L + " or amount is null or qty = 3"},
        {"name = '" + Name + "'", "name = " + Lit(Name)},
        {"name <> '" + Name + "'", "coalesce(name, '') <> " + Lit(Name)},
        {"name > '" + Name + "'", "name > " + Lit(Name)},
        {"name < '" + Name + "'", "coalesce(name, '') < " + Lit(Name)},
        {"name like '" + Name.left(1) + "%'", "name like " + Lit(Name.left(1) + "%")},
        {"cat = Null", "cat is null"},
        {"cat <> Null and qty < 0", "cat is not null and (qty < 0 or qty is null)"},
        {"qty in (1, 2, 3, -7)", "qty in (1, 2, 3, -7)"},
        {"not (amount < 0) and cat = 'Б'", "not (amount < 0) and cat = 'Б'"},
    };
    for (const auto& [Filter, Where] : Cases2) {
      ++Cases;
      Mem->SetFilter(Filter);
      Mem->SetFiltered(true);
      const std::set<Integer> Got = MemIds(), Want = SqlIds(Where);
      Compare(Got == Want, QStringLiteral("filter [%1]: %2 rows, WHERE %3: %4 rows")
                               .arg(Filter)
                               .arg(Got.size())
                               .arg(Where)
                               .arg(Want.size()));
      // The footers follow the filter: they are the totals of the rows shown.
      QStringList Shown{"0"};
      // The list begins with 0, which matches no row, so the IN list stays valid SQL when the
      // filter shows nothing.
      for (Integer Id : Got) Shown << QString::number(Id);
      const auto R = Sql("select coalesce(sum(amount), 0), count(*) from " + Table + " where id in (" +
                         Shown.join(", ") + ")")[0];
      Compare(SameNumber(FooterNumber(MemGrid, "amount", 0), R[0], 0.00011),
              "footer under filter [" + Filter + "]: " + MemGrid->GetFooterValue(0, MemGrid->FindFieldColumn("amount")) +
                  ", server " + KeyText(R[0]));
      // Switched off again so that the next filter, and the sorts and searches after this method,
      // start from all rows.
      Mem->SetFiltered(false);
    }
  }
  void CompareSorts() {
    const std::pair<String, String> Orders[] = {
        {"name", "name nulls first"},
        {"amount desc", "amount desc nulls last"},
        {"cat, d desc", "cat nulls first, d desc nulls last"},
        {"d, name desc", "d nulls first, name desc nulls last"},
    };
    for (const auto& [Order, SqlOrder] : Orders) {
      ++Cases;
      Mem->SetSortOrder(Order);
      // Reduces "cat, d desc" to the columns "cat" and "d". They are used both to read the
      // in-memory rows and as the select list, so the joined keys line up.
      QStringList Cols = String(Order).replace(" desc", "").split(", ");
      // Rows are compared by their sort keys and not by id, since rows with equal keys may come in
      // either order.
      QStringList Got, Want;
      Mem->DisableControls();
      for (Mem->First(); !Mem->Eof(); Mem->Next()) {
        QStringList K;
        for (const String& C : Cols) K << KeyText(Mem->FieldByName(C)->Value());
        Got << K.join('/');
      }
      Mem->EnableControls();
      for (const auto& R : Sql("select " + Cols.join(", ") + " from " + Table + " order by " + SqlOrder)) {
        QStringList K;
        for (const Variant& V : R) K << KeyText(V);
        Want << K.join('/');
      }
      // Stays -1 when the lists are equal or when one is merely longer than the other. The message
      // below tests for that before indexing.
      Integer First = -1;
      for (Integer I = 0; I < std::min(Got.size(), Want.size()) && First < 0; ++I)
        if (Got[I] != Want[I]) First = I;
      Compare(Got == Want, QStringLiteral("sort [%1]: first difference at %2: %3 / ORDER BY %4")
                               .arg(Order)
                               .arg(First)
                               .arg(First >= 0 ? Got[First] : String(), First >= 0 ? Want[First] : String()));
      Mem->SetSortOrder(String());
    }
  }
  void CompareLocates() {
    for (int I = 0; I < 6; ++I) {
      const Variant N = RandomName();
      // A Null name has no counterpart in the conditions below, so such a draw is passed over and
      // a run may try fewer than six names.
      if (N.IsNull()) continue;
      const String S = N.AsString();
      struct L {
        TLocateOptions Options;
        String Where;
      };
      // Each option set stands beside the condition with the same meaning. Partial keys use the
      // first two characters, "Яб" for Яблоко. No drawn name contains a LIKE wildcard, so the
      // pattern needs no escaping.
      const L Cases3[] = {{TLocateOptions(), "name = " + Lit(S)},
                          {TLocateOptions{loCaseInsensitive}, "lower(name) = lower(" + Lit(S) + ")"},
                          {TLocateOptions{loPartialKey}, "name like " + Lit(S.left(2) + "%")},
                          {TLocateOptions{loCaseInsensitive, loPartialKey}, "name ilike " + Lit(S.left(2) + "%")}};
      for (const L& C : Cases3) {
        ++Cases;
        const String Key = C.Options.Contains(loPartialKey) ? S.left(2) : S;
        const std::set<Integer> Want = SqlIds(C.Where);
        const bool Found = Mem->Locate("name", Variant(Key), C.Options);
        // Finding a row must agree with the server having at least one.
        Compare(Found == !Want.empty(), QStringLiteral("Locate name '%1' (%2): %3, SELECT %4 rows")
                                            .arg(Key)
                                            .arg(C.Where)
                                            .arg(Found)
                                            .arg(Want.size()));
        // Several rows may match, and the SQL sets no order among them, so standing on any one of
        // them is accepted.
        if (Found)
          Compare(Want.count(Mem->FieldByName("id")->AsInteger()) == 1,
                  QStringLiteral("Locate name '%1' stands on id %2 outside SELECT").arg(Key).arg(Mem->FieldByName("id")->AsInteger()));
      }
      ++Cases;
      const Variant Id = Mem->Lookup("name", N, "id");
      const std::set<Integer> Want = SqlIds("name = " + Lit(S));
      // With no matching row the result must be Null; otherwise it must be the id of one of the
      // matches.
      Compare(Want.empty() ? Id.IsNull() : (!Id.IsNull() && Want.count(Id.AsInteger()) == 1),
              QStringLiteral("Lookup name '%1': %2, SELECT %3 rows").arg(S, KeyText(Id)).arg(Want.size()));
      // Two key fields at once, one of them possibly Null on neither side.
      ++Cases;
      const Variant Cat = RandomCat();
      if (!Cat.IsNull()) {
        // The values are given in the order of the field names, cat before name.
        const bool Found = Mem->Locate("cat;name", VarArrayOf({Cat, N}), TLocateOptions());
        const std::set<Integer> Both = SqlIds("cat = " + Lit(Cat.AsString()) + " and name = " + Lit(S));
        Compare(Found == !Both.empty(), QStringLiteral("Locate cat;name '%1;%2': %3, SELECT %4 rows")
                                            .arg(Cat.AsString(), S)
                                            .arg(Found)
                                            .arg(Both.size()));
      }
    }
  }

  String Table;
  // Only grows between loads, so the id of a deleted row is not given to a new one.
  Integer NextId = 1;
  // Null until LoadData has run, which is why TearDown tests it. Server, Mem and Table are
  // replaced or refilled by each load.
  TADOTable* Server = nullptr;
  TMemTableEh* Mem = nullptr;
  // Set by the first test after loading. CompareFilters reads its footer, so it must not be called
  // before that.
  TDBGridEh* MemGrid = nullptr;
};

TEST_F(Differential, TotalsFiltersSortsAndSearchesEqualTheServers) {
  const int Rounds = EnvInt("KEZ_DIFF_ROUNDS", 3);
  // Between 120 and 179 rows. This comes first because the grids and the pivot below are attached
  // to the tables it creates.
  LoadData(120 + Pick(60));
  MemGrid = FooterGrid(Mem, 0, 0);
  TDBGridEh* ServerGrid = FooterGrid(Server, 450, 0);
  // The grouping view over the same table: levels cat and name, footers SUM/AVG/COUNT/MAX/MIN.
  auto* GroupGrid = new TDBGridEh(Form);
  GroupGrid->SetParent(Form);
  GroupGrid->SetBounds(0, 210, 440, 200);
  for (const char* F : {"id", "name", "cat", "amount"}) GroupGrid->Columns()->Add()->SetFieldName(F);
  // Shares the data source of the plain grid, so both follow the same in-memory table.
  GroupGrid->SetDataSource(MemGrid->DataSource());
  TDBGridEhDataGroupsEh* DG = GroupGrid->DataGrouping();
  for (const char* F : {"cat", "name"}) {
    auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
    // A level refers to a grid column by the column's own name, so the columns have to exist
    // first. Adding cat before name makes cat the outer level, as the keys in CompareGroups
    // expect.
    L->SetColumnName(GroupGrid->FindFieldColumn(F)->Name());
  }
  // The order fixes the footer numbers that CompareGroups reads: 0 sum, 1 average, 2 maximum, 3
  // minimum. Reordering the list would compare, say, the maximum with the server's average.
  for (TGroupFooterValueTypeEh T : {gfvSumEh, gfvAvgEh, gfvMaxEh, gfvMinEh}) {
    TGridDataGroupFooterEh* F = DG->Footers()->Add();
    F->SetVisible(true);
    F->ColumnItems()->Items(F->ColumnItems()->ItemIndexByColumn(GroupGrid->FindFieldColumn("amount")))->SetValueType(T);
    if (T == gfvSumEh)
      F->ColumnItems()->Items(F->ColumnItems()->ItemIndexByColumn(GroupGrid->FindFieldColumn("id")))->SetValueType(gfvCountEh);
  }
  DG->SetActive(true);
  // The pivot over the same table: date slices by year and month.
  auto* DS = new TPivotDataSourceEh(Form);
  // These two levels supply the fields that the configurations below name as d.Year and d.Month.
  DS->SetDefaultDateTimeSliceLevels(TFieldDateTimeSliceLevelsEh{dtslYearEh, dtslMonthEh});
  DS->SetDataSet(Mem);
  DS->PivotFields()->AddAllPivotFields(true);
  auto* Pivot = new TPivotGridEh(Form);
  Pivot->SetParent(Form);
  Pivot->SetBounds(450, 210, 440, 420);
  Pivot->SetPivotDataSource(DS);
  Show(20);
  // The first configuration nests two row keys, the second two column keys, so subtotals occur on
  // both axes. date_trunc gives the first day of the period, so March 2021 has the key 2021-03-01.
  const TPivotConfig Pivots[] = {
      {{"cat", "name"}, {"d.Year"}, {"cat", "name"}, {"date_trunc('year', d)::date"},
       {svtSumEh, svtCountEh, svtMinEh}, {"sum(amount)", "nullif(count(amount), 0)", "min(amount)"}},
      {{"cat"}, {"d.Year", "d.Month"}, {"cat"}, {"date_trunc('year', d)::date", "date_trunc('month', d)::date"},
       {svtAvgEh, svtMaxEh}, {"avg(amount)", "max(amount)"}},
  };

  // Round 0 compares the data as loaded, and each later round first makes 12 changes. The default
  // of 3 thus means four passes and 36 changes.
  for (int Round = 0; Round <= Rounds; ++Round) {
    if (Round > 0)
      for (int I = 0; I < 12; ++I) {
        RandomChange();
        // A fatal assertion leaves only RandomChange, so the test has to stop here itself; going
        // on would compare tables that have drifted apart.
        if (HasFatalFailure()) return;
      }
    Driver->ProcessEvents(5);
    // The checks of totals want all rows. The filter and sort checks that follow restore that
    // state after each case, so the next round starts clean.
    CompareFooters(MemGrid, "in-memory");
    CompareFooters(ServerGrid, "server table");
    CompareTableAggregates();
    CompareGroups(GroupGrid);
    for (const TPivotConfig& P : Pivots) ComparePivot(DS, Pivot, P);
    CompareFilters();
    CompareSorts();
    CompareLocates();
  }
  // The seed is printed so that a run with differences can be repeated.
  std::printf("differential suite: seed %d, %d rounds, %d cases, %ld comparisons, differences: %s\n",
              EnvInt("KEZ_DIFF_SEED", 56), Rounds, Cases, Comparisons, qPrintable(Summary().isEmpty() ? "none" : Summary()));
  EXPECT_TRUE(Differences.isEmpty()) << Differences.join("\n").toStdString();
}

TEST_F(Differential, ReportGroupAndGrandTotalsEqualRollup) {
  const int Rounds = EnvInt("KEZ_DIFF_ROUNDS", 3);
  for (int Round = 0; Round <= Rounds; ++Round) {
    // A new table is loaded in each round instead of editing one: by default four tables of 80 to
    // 159 rows.
    LoadData(80 + Pick(80));
    ++Cases;
    // Owns the query and the report of this round, and frees them at the end of the loop body.
    TComponent Parts(nullptr);
    // A group ends when its expression changes, so equal keys must arrive together. The sequence
    // of cat and name must also match the one in Want, because totals are compared by position.
    TADOQuery* Q = TestDb::OpenQuery(&Parts, Conn, "select id, cat, name, amount from " + Table +
                                                       " order by cat nulls first, name, id");
    auto* R = new TVadidOro(&Parts);
    R->SetDataSet(Q);
    R->SetShowProgress(false);
    TQRBand* Detail = R->CreateBand(rbDetail);
    auto* Id = PutPrintable<TQRDBText>(&Parts, Detail, Native, 0, 0, 300, -1);
    Id->SetDataSet(Q);
    Id->SetDataField("id");
    // Levels: cat (outer), name (inner), then the grand totals in the summary.
    std::vector<std::pair<String, std::vector<Variant>>> Printed;
    // Puts the five totals on a band and records them under Level. The expression order is that of
    // What and of the SQL columns after the level name.
    auto Totals = [&](TQRCustomBand* Band, const String& Level) {
      std::vector<TQRExpr*> Exprs;
      Extended Left = 0;
      for (const char* E : {"SUM(amount)", "COUNT", "MAX(amount)", "MIN(amount)", "AVERAGE(amount)"}) {
        auto* X = PutPrintable<TQRExpr>(&Parts, Band, Native, Left, 0, 300, -1);
        X->SetExpression(E);
        // Group totals start again after each footer; the grand totals run on to the end of the
        // report.
        X->SetResetAfterPrint(Level != "total");
        Exprs.push_back(X);
        Left += 320;
      }
      // Reads the values just before the band prints, while they are still those of the group that
      // ends. Exprs and Level are captured by copy, because this runs during Prepare, long after
      // Totals has returned. Printed is captured by reference and has to outlive Prepare.
      Band->BeforePrint = [&Printed, Exprs, Level](TQRCustomBand*, bool&) {
        std::vector<Variant> V;
        for (TQRExpr* X : Exprs) {
          const TQREvResult E = X->Value();
          // Integer and floating results are brought to one type. Any other kind becomes Null,
          // which shows as a difference because the server's totals here are coalesced.
          V.push_back(E.Kind == resInt ? Variant(double(E.intResult)) : E.Kind == resDouble ? Variant(E.dblResult) : Null());
        }
        Printed.emplace_back(Level, V);
      };
    };
    TQRGroup* Groups[2];
    const char* Keys[] = {"cat", "name"};
    for (int L = 0; L < 2; ++L) {
      Groups[L] = new TQRGroup(&Parts);
      Groups[L]->SetParent(R);
      Groups[L]->SetExpression(Keys[L]);
    }
    // Footers are created from the inner level outwards, so the totals of a name come before those
    // of its category.
    for (int L = 1; L >= 0; --L) {
      TQRBand* F = R->CreateBand(rbGroupFooter);
      Groups[L]->SetFooterBand(F);
      Totals(F, Keys[L]);
    }
    Totals(R->CreateBand(rbSummary), "total");
    // Runs the report, and the handlers above fill Printed on the way; nothing may be read from it
    // earlier.
    R->Prepare();
    // Ordered as the report prints: the names of a category, then its subtotal, because
    // grouping(name) is 1 there, and the grand total last, because grouping(cat) is 1 only for it.
    const auto Want = Sql("select case when grouping(name) = 0 then 'name' when grouping(cat) = 0 then 'cat' else "
                          "'total' end, sum(coalesce(amount, 0)), count(*), max(coalesce(amount, 0)), "
                          "min(coalesce(amount, 0)), avg(coalesce(amount, 0)) from " + Table +
                          " group by rollup (cat, name) order by grouping(cat), cat nulls first, grouping(name), name");
    Compare(Printed.size() == Want.size(),
            QStringLiteral("report printed %1 totals, ROLLUP has %2 rows").arg(Printed.size()).arg(Want.size()));
    const char* What[] = {"SUM", "COUNT", "MAX", "MIN", "AVERAGE"};
    // Goes by position, up to the shorter list. One total too few or too many shifts those after
    // it, which the comparison of level names helps to reveal.
    for (size_t I = 0; I < std::min(Printed.size(), Want.size()); ++I) {
      Compare(Printed[I].first == Want[I][0].AsString(),
              QStringLiteral("report total %1 is of level %2, ROLLUP row of %3").arg(I).arg(Printed[I].first, Want[I][0].AsString()));
      // Column 0 of Want is the level name, so total F stands in column F + 1.
      for (size_t F = 0; F < 5; ++F)
        Compare(SameNumber(Printed[I].second[F], Want[I][F + 1]),
                QStringLiteral("report total %1 (%2) %3: %4, ROLLUP %5")
                    .arg(I)
                    .arg(Printed[I].first, What[F], KeyText(Printed[I].second[F]), KeyText(Want[I][F + 1])));
    }
    // Closed before the next round drops and recreates the table it reads.
    Q->Close();
  }
  std::printf("report totals: seed %d, %d tables, %d cases, %ld comparisons, differences: %s\n",
              EnvInt("KEZ_DIFF_SEED", 56), Rounds + 1, Cases, Comparisons, qPrintable(Summary().isEmpty() ? "none" : Summary()));
  // All rounds are judged together here, so a difference in an early table does not keep the later
  // ones from being compared.
  EXPECT_TRUE(Differences.isEmpty()) << Differences.join("\n").toStdString();
}

}  // namespace
