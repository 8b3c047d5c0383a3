// Building a pivot over 1,000,000 source rows held in a memory table (2 row fields, the year and quarter of a
// date as 2 column fields, sum and count of an amount), whole and again over the rows it copied, against
// PostgreSQL's GROUP BY GROUPING SETS over the same rows giving the same cells (the test server; run under
// scripts/with-test-db.sh, else the SQL side is skipped). Both sides are timed in real time in the same run: the
// server's work does not show in this process's CPU time.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <memory>

#include "bench/BenchRatio.h"
#include "bench/DbWalk.h"
#include "framework/ado/ADODB.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/WinApi.h"
#include "grid/pivot/PivotGridsEh.h"

namespace {
constexpr int Rows = 1000000;
const char* const Regions[] = {"Москва", "Казань", "Омск", "Тула", "Псков", "Орёл", "Чита"};
const char* const Products[] = {"Болт", "Гайка", "Шайба", "Винт", "Шпилька", "Заклёпка",
                                "Шуруп", "Гвоздь", "Дюбель", "Анкер", "Скоба"};

// The rows of both sides, by formula: region i % 7, product 13i % 11, a date over 2000 days, an amount.
String SqlRows() {
  return QStringLiteral(
      "select (array['Москва','Казань','Омск','Тула','Псков','Орёл','Чита'])[1 + i % 7] region,"
      " (array['Болт','Гайка','Шайба','Винт','Шпилька','Заклёпка','Шуруп','Гвоздь','Дюбель','Анкер','Скоба'])"
      "[1 + (i * 13) % 11] product, date '2018-01-01' + (i * 37) % 2000 d, (i % 1000) * 1.5::float8 amount"
      " from generate_series(0, %1) i").arg(Rows - 1);
}

TMemTableEh* SourceTable() {
  static std::unique_ptr<TMemTableEh> T;
  if (T) return T.get();
  T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add("region", ftWideString, 20);
  T->FieldDefs()->Add("product", ftWideString, 20);
  T->FieldDefs()->Add("d", ftDate);
  T->FieldDefs()->Add("amount", ftFloat);
  T->CreateDataSet();
  TRecordsListEh* RL = T->MemTableData()->RecordsList();
  std::vector<Variant> R(std::size(Regions)), P(std::size(Products));
  for (size_t I = 0; I < R.size(); ++I) R[I] = String::fromUtf8(Regions[I]);
  for (size_t I = 0; I < P.size(); ++I) P[I] = String::fromUtf8(Products[I]);
  const TDateTime Base = EncodeDate(2018, 1, 1);
  RL->BeginUpdate();
  for (Int64 I = 0; I < Rows; ++I) {
    TMemoryRecordEh* Rec = RL->NewRecord();
    Rec->Data() = {R[size_t(I % 7)], P[size_t(I * 13 % 11)], Variant(TDateTime(Base.Val + double(I * 37 % 2000))),
                   Variant(double(I % 1000) * 1.5)};
    RL->FetchRecord(Rec);
  }
  RL->EndUpdate();
  T->First();
  return T.get();
}

// The pivot's definition over Source: 2 row fields, year and quarter as column fields, sum and count of the amount.
void Define(TPivotDataSourceEh& DS, TMemTableEh* Source) {
  DS.SetDataSet(Source);
  // KEZ_PIVOT_LOG=1 prints the time of each build step.
  if (!dbwalk::Env("KEZ_PIVOT_LOG").isEmpty())
    DS.OnLogTimeMetric = [](TObject*, const String& Name, Cardinal Ms) {
      std::fprintf(stderr, "%s: %u ms\n", Name.toUtf8().constData(), Ms);
    };
  DS.SetDefaultDateTimeSliceLevels({dtslYearEh, dtslQuarterEh});
  DS.PivotFields()->AddAllPivotFields(true);
  DS.PivotDataStructBeginUpdate();
  DS.RowFields()->Add("region");
  DS.RowFields()->Add("product");
  DS.ColumnFields()->Add("d.Year");
  DS.ColumnFields()->Add("d.Quarter");
  for (TPivotValueTypeEh F : {svtSumEh, svtCountEh}) {
    TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
    V->SetPivotFieldName("amount");
    V->SetSumFunction(F);
  }
  DS.PivotDataStructEndUpdate();
}

// The whole work: a new pivot data source copies the rows, builds, and is freed.
void BM_PivotBuild(benchmark::State& State) {
  TMemTableEh* Source = SourceTable();
  Int64 Cells = 0;
  const bool Log = !dbwalk::Env("KEZ_PIVOT_LOG").isEmpty();
  for (auto _ : State) {
    auto DS = std::make_unique<TPivotDataSourceEh>(nullptr);
    Define(*DS, Source);
    DS->LoadAndBuildPivotData();
    Cells = DS->ResultAggrTable()->RecordCount() + DS->TransResultAggrTable()->RecordCount();
    const Cardinal Start = GetTickCount();
    DS.reset();
    if (Log) std::fprintf(stderr, "free: %u ms\n", GetTickCount() - Start);
  }
  State.counters["cells"] = double(Cells);
}
BENCHMARK(BM_PivotBuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The build alone over rows already copied (what a change of the layout or of a filter costs).
void BM_PivotRebuild(benchmark::State& State) {
  TPivotDataSourceEh DS(nullptr);
  Define(DS, SourceTable());
  DS.LoadAndBuildPivotData();
  for (auto _ : State) DS.BuildPivotData();
  State.counters["cells"] = double(DS.ResultAggrTable()->RecordCount() + DS.TransResultAggrTable()->RecordCount());
}
BENCHMARK(BM_PivotRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

TADOConnection* Connection() {
  static std::unique_ptr<TADOConnection> C;
  if (!C) {
    C = std::make_unique<TADOConnection>(nullptr);
    C->SetLoginPrompt(false);
    C->SetConnectionString(dbwalk::ConnectionString());
    C->Open();
    C->Execute("drop table if exists bench_pivot_sales");
    C->Execute("create table bench_pivot_sales as " + SqlRows());
    C->Execute("analyze bench_pivot_sales");
  }
  return C.get();
}

void BM_SqlGroupingSets(benchmark::State& State) {
  if (dbwalk::Env("KEZ_TEST_PGHOST").isEmpty()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return;
  }
  TADOConnection* C = Connection();
  Int64 Cells = 0;
  for (auto _ : State) {
    TADOQuery Q(nullptr);
    Q.SetConnection(C);
    Q.SQL()->SetText(
        "select region, product, y, q, sum(amount), count(amount) from (select *, date_trunc('year', d) y,"
        " date_trunc('quarter', d) q from bench_pivot_sales) s group by grouping sets ((), (region),"
        " (region, product), (region, product, y), (region, product, y, q), (y), (y, q), (y, q, region), (y, region))");
    Q.Open();
    Cells = 0;
    for (; !Q.Eof(); Q.Next()) ++Cells;
  }
  State.counters["cells"] = double(Cells);
}
BENCHMARK(BM_SqlGroupingSets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double P = Reporter.Time("BM_PivotBuild"), S = Reporter.Time("BM_SqlGroupingSets");
  if (P > 0 && S > 0) std::printf("pivot build / SQL grouping sets: %.2f (real time)\n", P / S);
  const double B = Reporter.Time("BM_PivotRebuild");
  if (B > 0 && S > 0) std::printf("pivot rebuild of copied rows / SQL grouping sets: %.2f (real time)\n", B / S);
  if (S > 0) Connection()->Execute("drop table if exists bench_pivot_sales");
  benchmark::Shutdown();
  return 0;
}
