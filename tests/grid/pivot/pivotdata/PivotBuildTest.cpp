// The pivot build over a sales table of the test database read through an ADO query: every cell, subtotal and
// grand total of the aggregate tables against PostgreSQL's GROUPING SETS; the cases without row, column or
// value fields and with an empty source; value filters (Null let through); the column-width memory; cancelling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <map>

#include "framework/ado/ADODB.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/pivot/PivotGridsEh.h"
#include "tests/common/TestEnv.h"

namespace {

String Table() { return QStringLiteral("pivot37_%1").arg(QCoreApplication::applicationPid()); }

const TPivotValueTypeEh AmountFunctions[] = {svtSumEh,           svtCountEh, svtAvgEh,    svtMaxEh,
                                             svtMinEh,           svtCountDistinctEh, svtStDevEh, svtStDevpEh,
                                             svtVarEh,           svtVarpEh};
// The same aggregates in PostgreSQL, in that order, then the product of the factor.
const char* const SqlAggregates =
    "sum(amount), count(amount), avg(amount), max(amount), min(amount), count(distinct amount), "
    "stddev_samp(amount), stddev_pop(amount), var_samp(amount), var_pop(amount), exp(sum(ln(factor)))";
constexpr int ValueCount = 11;

// Records consumers' calls; answers True to progress at the percentage CancelAt.
struct Consumer : IPivotDataSourceNotificationEh {
  HResult QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  bool BuildDataProgress(TPivotDataSourceEh*, Cardinal, Integer Percent) override {
    Percents.push_back(Percent);
    return Percent == CancelAt;
  }
  void PivotStructureChanged(TPivotDataSourceEh*) override { Calls << "structure"; }
  void PivotDefinitionChanged(TPivotDataSourceEh*) override {}
  void PivotDataChanged(TPivotDataSourceEh*) override { Calls << "data"; }
  void PivotDataBuildStarted(TPivotDataSourceEh*) override { Calls << "started"; }
  void PivotDataBuildAborted(TPivotDataSourceEh*) override { Calls << "aborted"; }
  void PivotDataBuildFinished(TPivotDataSourceEh*) override { Calls << "finished"; }
  QStringList Calls;
  std::vector<Integer> Percents;
  Integer CancelAt = -1;
};

// A key as text: cleared keys "~", Null "<null>", dates as yyyy-mm-dd.
String KeyText(const Variant& V) {
  if (V.IsEmpty()) return QStringLiteral("~");
  if (V.IsNull()) return QStringLiteral("<null>");
  if (V.VarType() == varDate) return FormatDateTime("yyyy-mm-dd", V.AsDateTime());
  return VarToStr(V);
}

class PivotBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestEnv::HaveDatabase()) return;
    TADOConnection C(nullptr);
    Open(&C);
    C.Execute("drop table if exists " + Table());
    C.Execute("create table " + Table() +
              " (id serial primary key, region varchar(20), product varchar(20), sale_date date,"
              " amount numeric(10,2), factor double precision)");
    // 20,000 rows over four years; texts with Cyrillic letters and Nulls, amounts with Nulls.
    C.Execute("select setseed(0.37)");
    C.Execute("insert into " + Table() +
              " (region, product, sale_date, amount, factor) select"
              " (array['Москва','Казань','Омск',null])[1 + floor(random() * 4)::int],"
              " (array['Болт','Гайка','Шайба','Винт',null])[1 + floor(random() * 5)::int],"
              " date '2021-01-01' + floor(random() * 1461)::int,"
              " case when random() < 0.1 then null else round((random() * 1000)::numeric, 2) end,"
              " 0.98 + floor(random() * 5) / 100.0"
              " from generate_series(1, 20000)");
  }
  static void TearDownTestSuite() {
    if (!TestEnv::HaveDatabase()) return;
    TADOConnection C(nullptr);
    Open(&C);
    C.Execute("drop table if exists " + Table());
  }
  static void Open(TADOConnection* C) {
    C->SetLoginPrompt(false);
    C->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
    C->Open();
  }
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = new TADOConnection(&Owner);
    Open(Conn);
    Query = new TADOQuery(&Owner);
    Query->SetConnection(Conn);
    Query->SQL()->SetText("select region, product, sale_date, amount, factor from " + Table());
    Query->Open();
    DS = new TPivotDataSourceEh(&Owner);
    DS->SetName("Sales");
    DS->SetDataSet(Query);
    DS->SetDefaultDateTimeSliceLevels({dtslYearEh, dtslQuarterEh});
    DS->PivotFields()->AddAllPivotFields(true);
    DS->RegisterChanges(&Watch);
  }
  void TearDown() override {
    if (DS) DS->UnRegisterChanges(&Watch);
  }
  void Define(const QStringList& Rows, const QStringList& Cols, bool Values) {
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Clear();
    DS->RowFields()->AddStrings(Rows);
    DS->ColumnFields()->Clear();
    DS->ColumnFields()->AddStrings(Cols);
    DS->ValueFieldDefs()->Clear();
    if (Values) {
      for (TPivotValueTypeEh F : AmountFunctions) {
        TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
        V->SetPivotFieldName("amount");
        V->SetSumFunction(F);
      }
      TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
      V->SetPivotFieldName("factor");
      V->SetSumFunction(svtProductEh);
    }
    DS->PivotDataStructEndUpdate();
  }
  // SQL groups by "mask|keys" (keys in the order region, product, year, quarter); Where narrows the rows.
  std::map<String, std::vector<Variant>> SqlGroups(const String& Where = String()) {
    const String Sql = QStringLiteral(
        "select grouping(region, product, y, q), region, product, to_char(y, 'YYYY-MM-DD'), to_char(q, 'YYYY-MM-DD'), %1"
        " from (select *, date_trunc('year', sale_date) y, date_trunc('quarter', sale_date) q from %2 %3) s"
        " group by grouping sets ((), (region), (region, product), (region, product, y),"
        " (region, product, y, q), (y), (y, q), (y, q, region), (y, region))")
                           .arg(QLatin1String(SqlAggregates), Table(), Where.isEmpty() ? String() : "where " + Where);
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Sql);
    Q.Open();
    std::map<String, std::vector<Variant>> R;
    for (; !Q.Eof(); Q.Next()) {
      const Integer G = Q.Fields()->Fields(0)->AsInteger();
      String Key;
      for (int I = 0; I < 4; ++I) {
        const bool Grouped = (G >> (3 - I) & 1) == 0;
        Key += Grouped ? KeyText(Q.Fields()->Fields(1 + I)->Value()) : QStringLiteral("~");
        Key += u'|';
      }
      std::vector<Variant> Vals;
      for (int I = 0; I < ValueCount; ++I) Vals.push_back(Q.Fields()->Fields(5 + I)->Value());
      R[Key] = Vals;
    }
    return R;
  }
  // Pivot records by the same keys. KeyPos maps region, product, year, quarter to field positions.
  static void CollectPivot(TPivotMemTableEh* T, const std::vector<int>& KeyPos, Integer From, Integer To,
                           std::map<String, std::vector<Variant>>& Out) {
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (Integer I = From; I < To; ++I) {
      const TRecValuesEh& D = RL->Rec(I)->Data();
      String Key;
      for (int P : KeyPos) Key += KeyText(D[size_t(P)]) + u'|';
      ASSERT_EQ(Out.count(Key), 0u) << "twice: " << Key.toStdString();
      const std::vector<Variant> All = D.ToVector();
      Out[Key] = std::vector<Variant>(All.begin() + 4, All.begin() + 4 + ValueCount);
    }
  }
  static void ExpectSameValues(const std::map<String, std::vector<Variant>>& Sql,
                               const std::map<String, std::vector<Variant>>& Pivot) {
    EXPECT_EQ(Sql.size(), Pivot.size());
    int Checked = 0;
    for (const auto& [Key, S] : Sql) {
      const auto It = Pivot.find(Key);
      if (It == Pivot.end()) {
        ADD_FAILURE() << "no pivot cell for " << Key.toStdString();
        continue;
      }
      for (int I = 0; I < ValueCount; ++I) {
        const Variant& E = S[size_t(I)];
        const Variant& A = It->second[size_t(I)];
        SCOPED_TRACE(Key.toStdString() + " value " + std::to_string(I));
        // An all-Null group counts Null where SQL counts 0.
        if (I == 1 && E.AsInteger() == 0) {
          EXPECT_TRUE(A.IsNull() || A.AsInteger() == 0);
        } else if (E.IsNull()) {
          EXPECT_TRUE(A.IsNull()) << VarToStr(A).toStdString();
        } else {
          ASSERT_FALSE(A.IsNull());
          const double X = E.AsDouble(), Y = A.AsDouble();
          EXPECT_NEAR(Y, X, 1e-9 * std::max(1.0, std::fabs(X)));
        }
      }
      ++Checked;
    }
    EXPECT_GT(Checked, 100);
  }
  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TADOQuery* Query = nullptr;
  TPivotDataSourceEh* DS = nullptr;
  Consumer Watch;
};

TEST_F(PivotBuild, EveryCellSubtotalAndGrandTotalEqualsGroupingSets) {
  Define({"region", "product"}, {"sale_date.Year", "sale_date.Quarter"}, true);
  DS->LoadAndBuildPivotData();
  EXPECT_EQ(Watch.Calls, QStringList({"started", "data", "finished"}));
  EXPECT_EQ(Watch.Percents.back(), 100);
  EXPECT_EQ(DS->RowsFieldNames(), QStringLiteral("region;product"));
  EXPECT_EQ(DS->SourceTable()->RecordCount(), 20000);
  EXPECT_EQ(DS->BaseTable()->FieldByName("amount-Avarge")->DisplayLabel(), QStringLiteral("amount-Среднее"));

  // Column lines: 4 years x 4 quarters, a subtotal after each year, the grand total.
  TPivotMemTableEh* Cols = DS->ColsTable();
  ASSERT_EQ(Cols->RecordCount(), 16 + 4 + 1);
  TRecordsListEh* CL = Cols->MemTableData()->RecordsList();
  EXPECT_EQ(CL->Rec(4)->Data()[2].AsInteger(), 1);  // after 2021's four quarters
  EXPECT_TRUE(CL->Rec(4)->Data()[1].IsEmpty());
  EXPECT_EQ(CL->Rec(20)->Data()[2].AsInteger(), 2);
  // Rows: Null first, then the regions' products; 4 x 5 data lines, 4 subtotals, the grand total.
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 20 + 4 + 1);
  EXPECT_TRUE(DS->RowsTable()->MemTableData()->RecordsList()->Rec(0)->Data()[0].IsNull());

  auto Sql = SqlGroups();
  std::map<String, std::vector<Variant>> Pivot;
  // The result table: rows then columns; the column lines' records follow, the last holding the grand totals.
  TPivotMemTableEh* R = DS->ResultAggrTable();
  const Integer RN = R->MemTableData()->RecordsList()->Count(), ColLines = CL->Count();
  CollectPivot(R, {0, 1, 2, 3}, 0, RN - ColLines, Pivot);
  CollectPivot(R, {0, 1, 2, 3}, RN - 1, RN, Pivot);
  // The transposed table: columns then rows.
  TPivotMemTableEh* T = DS->TransResultAggrTable();
  CollectPivot(T, {2, 3, 0, 1}, 0, T->MemTableData()->RecordsList()->Count(), Pivot);
  ExpectSameValues(Sql, Pivot);
  EXPECT_EQ(T->FieldByName("ForGridAggrLevel")->DataType(), ftInteger);
}

TEST_F(PivotBuild, FiltersLetNullThroughForTheirOwnFieldOnly) {
  Define({"region", "product"}, {"sale_date.Year", "sale_date.Quarter"}, true);
  DS->LoadAndBuildPivotData();
  TPivotFieldEh* Region = DS->PivotFields()->FindFieldByName("region");
  TPivotFieldEh* Product = DS->PivotFields()->FindFieldByName("product");
  for (int I = 0; I < Region->KeyValueStates()->Count(); ++I) {
    TPivotKeyValueStateEh* S = Region->KeyValueStates()->Items(I);
    S->SetVisible(S->KeyValue().IsNull() || S->KeyValue().AsString() == QStringLiteral("Омск"));
  }
  // Product by ticks in its filter list: only "Гайка".
  TStringList Items;
  Product->FillFilterValues(&Items);
  std::vector<bool> Checks(size_t(Items.Count()), false);
  Checks[size_t(Items.IndexOf(QStringLiteral("Гайка")))] = true;
  Product->UpdateFilterFromValuesCheckingState(&Items, Checks);
  DS->SetDataFilter();
  EXPECT_TRUE(DS->BaseTable()->Filter().startsWith(u'('));

  auto Sql = SqlGroups("(region is null or region = 'Омск') and product = 'Гайка'");
  std::map<String, std::vector<Variant>> Pivot;
  TPivotMemTableEh* R = DS->ResultAggrTable();
  const Integer RN = R->MemTableData()->RecordsList()->Count(), ColLines = DS->ColsTable()->RecordCount();
  CollectPivot(R, {0, 1, 2, 3}, 0, RN - ColLines, Pivot);
  CollectPivot(R, {0, 1, 2, 3}, RN - 1, RN, Pivot);
  TPivotMemTableEh* T = DS->TransResultAggrTable();
  CollectPivot(T, {2, 3, 0, 1}, 0, T->MemTableData()->RecordsList()->Count(), Pivot);
  ExpectSameValues(Sql, Pivot);
  // The column lines of every base record stay in the width memory.
  EXPECT_EQ(DS->BaseColsTable()->RecordCount(), 21);

  // The full base table holds every base record, the filter aside; once asked for it stays open through the
  // builds that follow, with their fields and records.
  TPivotMemTableEh* Full = DS->FullBaseTable();
  EXPECT_EQ(Full->RecordCount(), 20000);
  EXPECT_LT(DS->BaseTable()->RecordCount(), 10000);
  Define({"product"}, {"sale_date.Year"}, true);
  DS->BuildPivotData();
  ASSERT_TRUE(Full->Active());
  EXPECT_EQ(Full->RecordCount(), 20000);
  EXPECT_EQ(Full->FieldCount(), DS->BaseTable()->FieldCount());
  EXPECT_FALSE(Full->FindField("region"));
  Integer Gaika = 0;
  for (Full->First(); !Full->Eof(); Full->Next()) Gaika += Full->FieldByName("product")->AsString() == QStringLiteral("Гайка");
  EXPECT_GT(Gaika, 2000);
  EXPECT_EQ(DS->FullBaseTable(), Full);
}

TEST_F(PivotBuild, PlaceholdersForMissingAxesAndValues) {
  // No row field, no value field: one "(Значение)" row line and "Count(*)" counting every record.
  Define({}, {"sale_date.Year"}, false);
  DS->LoadAndBuildPivotData();
  EXPECT_EQ(DS->RowsFieldNames(), QStringLiteral("%Value-R"));
  TPivotMemTableEh* Rows = DS->RowsTable();
  ASSERT_EQ(Rows->RecordCount(), 2);  // the line and the grand total
  EXPECT_EQ(Rows->MemTableData()->RecordsList()->Rec(0)->Data()[0].AsInteger(), 0);
  EXPECT_EQ(DS->BaseTable()->FieldByName("%Value-R")->DisplayLabel(), QStringLiteral("(Значение)"));
  TRecordsListEh* RL = DS->ResultAggrTable()->MemTableData()->RecordsList();
  // Grand total of Count(*) in the last record; one per year before the column lines.
  EXPECT_EQ(RL->Rec(RL->Count() - 1)->Data()[2].AsInteger(), 20000);
  Integer Years = 0, Sum = 0;
  for (Integer I = 0; I < RL->Count() - DS->ColsTable()->RecordCount(); ++I)
    if (!RL->Rec(I)->Data()[1].IsEmpty()) ++Years, Sum += RL->Rec(I)->Data()[2].AsInteger();
  EXPECT_EQ(Years, 4);
  EXPECT_EQ(Sum, 20000);

  // No column field: one "%Value-C" column line and the grand total.
  Define({"region"}, {}, true);
  DS->BuildPivotData();
  EXPECT_EQ(DS->ColsFieldNames(), QStringLiteral("%Value-C"));
  EXPECT_EQ(DS->ColsTable()->RecordCount(), 2);
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 5);
  EXPECT_FALSE(DS->DataIsEmpty());

  // An empty source: empty axis tables.
  Query->Close();
  Query->SQL()->SetText("select region, product, sale_date, amount, factor from " + Table() + " where false");
  Query->Open();
  Define({"region", "product"}, {"sale_date.Year"}, true);
  DS->LoadAndBuildPivotData();
  EXPECT_EQ(DS->ColsTable()->RecordCount(), 0);
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 0);
  EXPECT_EQ(DS->ResultAggrTable()->RecordCount(), 0);
  EXPECT_EQ(DS->TransResultAggrTable()->RecordCount(), 0);

  // A row field the fields do not know: a clear error, nothing built.
  Define({"nosuch"}, {}, false);
  EXPECT_THROW(DS->BuildPivotData(), Exception);
  TPivotDataSourceEh Bare(nullptr);
  Bare.SetName("Bare");
  try {
    Bare.CreateAndFillSourceTable();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Bare.DataSet is not assigned"));
  }
}

TEST_F(PivotBuild, ColumnWidthsSurviveRebuildsAndFilters) {
  Define({"region"}, {"sale_date.Year"}, false);
  DS->LoadAndBuildPivotData();
  TRecordsListEh* W = DS->BaseColsTable()->MemTableData()->RecordsList();
  ASSERT_EQ(W->Count(), 5);
  for (Integer I = 0; I < W->Count(); ++I) EXPECT_EQ(W->Rec(I)->Data()[2].AsInteger(), -1);
  W->Rec(1)->Data()[2] = 120;  // 2022's column was widened
  // Hide 2022 by the filter: its line stays with its width, and comes back visible with it.
  TPivotFieldEh* Year = DS->PivotFields()->FindFieldByName("sale_date.Year");
  for (int I = 0; I < Year->KeyValueStates()->Count(); ++I) Year->KeyValueStates()->Items(I)->SetVisible(I != 1);
  DS->SetDataFilter();
  EXPECT_EQ(DS->ColsTable()->RecordCount(), 4);
  ASSERT_EQ(W->Count(), 5);
  EXPECT_EQ(W->Rec(1)->Data()[2].AsInteger(), 120);
  EXPECT_EQ(W->Rec(2)->Data()[2].AsInteger(), -1);
  DS->BuildPivotData();
  EXPECT_EQ(W->Rec(1)->Data()[2].AsInteger(), 120);
  // Other column fields: every line starts anew.
  Define({"region"}, {"sale_date.Year", "sale_date.Quarter"}, false);
  DS->BuildPivotData();
  W = DS->BaseColsTable()->MemTableData()->RecordsList();
  for (Integer I = 0; I < W->Count(); ++I) EXPECT_EQ(W->Rec(I)->Data()[3].AsInteger(), -1);
}

TEST_F(PivotBuild, CancelledBuildIsReportedAndLeavesNoHalfResult) {
  Define({"region", "product"}, {"sale_date.Year"}, true);
  DS->LoadAndBuildPivotData();
  ASSERT_GT(DS->ResultAggrTable()->RecordCount(), 0);
  Watch.Calls.clear();
  Watch.CancelAt = 100;
  DS->BuildPivotData();
  EXPECT_EQ(Watch.Calls, QStringList({"started", "aborted", "finished"}));
  EXPECT_EQ(DS->ResultAggrTable()->RecordCount(), 0);
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 0);
  // The source stays loaded: the next build gives the full result again.
  Watch.CancelAt = -1;
  DS->BuildPivotData();
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 20 + 4 + 1);
  // A structure change of the fields drops the loaded source.
  Watch.Calls.clear();
  DS->PivotFields()->FindFieldByName("amount")->SetFieldName("amount2");
  EXPECT_TRUE(Watch.Calls.contains("structure"));
  EXPECT_FALSE(DS->SourceTable()->Active());
}

// A cancel answered while the base table is being sorted (the sort reports through the table's progress event,
// which asks the consumers) stops the build there: aborted, nothing half-built shown, the next build whole.
TEST_F(PivotBuild, CancelDuringASortStopsTheBuildCleanly) {
  Define({"region", "product"}, {"sale_date.Year", "sale_date.Quarter"}, true);
  DS->LoadAndBuildPivotData();
  const Integer Rows = DS->RowsTable()->RecordCount();
  const Integer Aggregates = DS->ResultAggrTable()->RecordCount();
  ASSERT_GT(Aggregates, 0);
  TNotifyEvent Ask = DS->BaseTable()->OnCallBackProgress;
  ASSERT_TRUE(Ask);
  Integer Reports = 0;
  DS->BaseTable()->OnCallBackProgress = [&](TObject* S) {
    Ask(S);
    if (++Reports == 1000) Abort();
  };
  auto Restore = ScopeGuard([&] { DS->BaseTable()->OnCallBackProgress = Ask; });
  Watch.Calls.clear();
  DS->BuildPivotData();
  EXPECT_EQ(Reports, 1000);
  EXPECT_EQ(Watch.Calls, QStringList({"started", "aborted", "finished"}));
  for (TPivotMemTableEh* T :
       {DS->BaseTable(), DS->ColsTable(), DS->RowsTable(), DS->ResultAggrTable(), DS->TransResultAggrTable()})
    EXPECT_EQ(T->RecordCount(), 0);
  DS->BaseTable()->OnCallBackProgress = Ask;
  DS->BuildPivotData();
  EXPECT_EQ(DS->RowsTable()->RecordCount(), Rows);
  EXPECT_EQ(DS->ResultAggrTable()->RecordCount(), Aggregates);
  EXPECT_EQ(DS->FullBaseTable()->RecordCount(), 20000);
}

}  // namespace
