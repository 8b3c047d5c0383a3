// Building a pivot over 1,000,000 source rows held in a memory table, against PostgreSQL's GROUP BY GROUPING SETS
// over the same rows giving the same cells (the test server; run under scripts/with-test-db.sh, else the SQL side
// is skipped). Both sides are timed in real time in the same run, in alternating rounds: the server's work does
// not show in this process's CPU time.
//
// Two kinds of rows (KEZ_PIVOT_DATA):
// - "regions" (the default): a region (7 names) and a product (11 names) as row fields, the year and quarter of a
//   date over 2,000 days as column fields, sum and count of a float amount;
// - "shop": a customer (2,000 names) and a product (300 names) as row fields, the year and quarter of a date over
//   6 years as column fields, sum and count of a numeric(15,3) amount, some Nulls in every column.
//
// BM_FirstBuildVsSql is what a user who opens the pivot window waits for: each round starts this program anew
// (--first-build) to make the rows and time one whole build (the rows copied, then built) in a process that has
// built nothing yet, then times the query. BM_WarmBuildVsSql does the same rounds inside this process after a
// build. KEZ_PIVOT_ROUNDS sets the rounds (5). The floor (--floor, KEZ_PIVOT_FLOOR=1) is what any build must do
// while the data source keeps its source and base tables of one memory-table record per row: the two tables'
// records and views made, nothing else; a first build cannot be faster than it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/DbWalk.h"
#include "framework/ado/ADODB.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/WinApi.h"
#include "grid/pivot/PivotGridsEh.h"

namespace {
constexpr Int64 Rows = 1000000;
// KEZ_PIVOT_CUSTOMERS and KEZ_PIVOT_PRODUCTS change how many (2000 and 300; at most 9000 and 308): the
// server's time grows with the groups, the pivot's hardly.
int EnvCount(const char* Name, int Default, int Most) {
  const int N = qEnvironmentVariableIntValue(Name);
  return N > 0 ? std::min(N, Most) : Default;
}
const int Customers = EnvCount("KEZ_PIVOT_CUSTOMERS", 2000, 9000), Products = EnvCount("KEZ_PIVOT_PRODUCTS", 300, 308);
const char* const Surnames[] = {"Петров",  "Иванов",  "Сидоров",  "Кузнецов",   "Смирнов",   "Попов",    "Волков",
                                "Соколов", "Лебедев", "Козлов",   "Новиков",    "Морозов",   "Павлов",   "Семёнов",
                                "Голубев", "Жуков",   "Богданов", "Воробьёв",   "Фёдоров",   "Михайлов"};
const char* const Kinds[] = {"Болт", "Гайка", "Шайба", "Винт", "Шпилька", "Заклёпка",
                             "Шуруп", "Гвоздь", "Дюбель", "Анкер", "Скоба"};

// 2000 distinct customers ("Петров А.В. 1037", "петрова к.м. 1074": every fourth in lower case) and 300 products
// ("Болт М4", "шайба м6": every fifth in lower case).
std::vector<String> CustomerNames() {
  const String Letters = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТ");
  std::vector<String> V;
  for (int K = 0; K < Customers; ++K) {
    String S = String::fromUtf8(Surnames[K % 20]) + ((K / 20) % 2 ? QStringLiteral("а") : String());
    S += u' ' + Letters.mid((K * 7) % 18, 1) + u'.' + Letters.mid((K * 11) % 18, 1) + QStringLiteral(". ") +
         QString::number(1000 + (K * 37) % 9000);
    V.push_back(K % 4 == 3 ? S.toLower() : S);
  }
  return V;
}

std::vector<String> ProductNames() {
  std::vector<String> V;
  for (int K = 0; K < Products; ++K) {
    const String S = String::fromUtf8(Kinds[K % 11]) + QStringLiteral(" М") + QString::number(4 + (K / 11) % 28);
    V.push_back(K % 5 == 4 ? S.toLower() : S);
  }
  return V;
}

// Row i of both sides: customer (i * 7919) % Customers, each buying 8 of the products; some Nulls in every column;
// a date over 6 years; an amount below 50,000 with 3 decimals.
int CustomerOf(Int64 I) { return int((I * 7919) % Customers); }
int ProductOf(Int64 I) { return int((CustomerOf(I) * 37 + ((I / 2003) % 8) * 41) % Products); }

bool ShopRows() { return dbwalk::Env("KEZ_PIVOT_DATA") == QLatin1String("shop"); }

// The "regions" rows: row i has region i % 7, product (i / 7) % 11, the date 2019-01-01 + (i * 37) % 2000 days and
// the amount ((i * 104729) % 5,000,000) / 100 as a float.
const char* const Regions[] = {"Центральный", "Северо-Западный", "Южный", "Приволжский", "Уральский", "Сибирский",
                               "Дальневосточный"};
const char* const RegionProducts[] = {"Болт М8", "Гайка М8", "Шайба 8", "Винт М6", "Шпилька М10", "Заклёпка 4",
                                      "Шуруп 4х40", "Гвоздь 100", "Дюбель 6", "Анкер М10", "Скоба 20"};
double RegionAmount(Int64 I) { return double((I * 104729) % 5000000) / 100.0; }

String SqlTextArray(const std::vector<String>& V) {
  QStringList L;
  for (const String& S : V) L << u'\'' + S + u'\'';  // the names hold no quotes
  return QStringLiteral("array[") + L.join(u',') + u']';
}

String ShopSqlRows() {
  return QStringLiteral(
             "select case when i % 53 = 0 then null else (%1)[1 + (i * 7919) % %4] end customer,"
             " case when i % 97 = 0 then null else (%2)[1 + (((i * 7919) % %4) * 37 + ((i / 2003) % 8) * 41) % %5]"
             " end product,"
             " case when i % 89 = 0 then null else date '2019-01-01' + ((i * 37) % 2190)::int end d,"
             " case when i % 211 = 0 then null else (((i * 104729) % 50000000) / 1000.0)::numeric(15,3) end amount"
             " from generate_series(0::bigint, %3) i")
      .arg(SqlTextArray(CustomerNames()), SqlTextArray(ProductNames()))
      .arg(Rows - 1)
      .arg(Customers)
      .arg(Products);
}

String RegionSqlRows() {
  std::vector<String> R, P;
  for (const char* S : Regions) R.push_back(String::fromUtf8(S));
  for (const char* S : RegionProducts) P.push_back(String::fromUtf8(S));
  return QStringLiteral(
             "select (%1)[1 + i % 7] region, (%2)[1 + (i / 7) % 11] product,"
             " date '2019-01-01' + ((i * 37) % 2000)::int d, (((i * 104729) % 5000000) / 100.0)::float8 amount"
             " from generate_series(0::bigint, %3) i")
      .arg(SqlTextArray(R), SqlTextArray(P))
      .arg(Rows - 1);
}

String SqlRows() { return ShopRows() ? ShopSqlRows() : RegionSqlRows(); }

std::unique_ptr<TMemTableEh> MakeShopTable() {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add("customer", ftWideString, 60);
  T->FieldDefs()->Add("product", ftWideString, 40);
  T->FieldDefs()->Add("d", ftDate);
  T->FieldDefs()->Add("amount", ftBCD, 3);
  T->CreateDataSet();
  TRecordsListEh* RL = T->MemTableData()->RecordsList();
  std::vector<Variant> C, P;
  for (const String& S : CustomerNames()) C.push_back(S);
  for (const String& S : ProductNames()) P.push_back(S);
  const TDateTime Base = EncodeDate(2019, 1, 1);
  RL->BeginUpdate();
  for (Int64 I = 0; I < Rows; ++I) {
    TMemoryRecordEh* Rec = RL->NewRecord();
    Rec->Data() = {I % 53 == 0 ? Null() : C[size_t(CustomerOf(I))], I % 97 == 0 ? Null() : P[size_t(ProductOf(I))],
                   I % 89 == 0 ? Null() : Variant(TDateTime(Base.Val + double(I * 37 % 2190))),
                   I % 211 == 0 ? Null() : Variant(Currency::FromRaw((I * 104729) % 50000000 * 10))};
    RL->FetchRecord(Rec);
  }
  RL->EndUpdate();
  T->First();
  return T;
}

std::unique_ptr<TMemTableEh> MakeRegionTable() {
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add("region", ftWideString, 40);
  T->FieldDefs()->Add("product", ftWideString, 40);
  T->FieldDefs()->Add("d", ftDate);
  T->FieldDefs()->Add("amount", ftFloat);
  T->CreateDataSet();
  TRecordsListEh* RL = T->MemTableData()->RecordsList();
  std::vector<Variant> R, P;
  for (const char* S : Regions) R.push_back(String::fromUtf8(S));
  for (const char* S : RegionProducts) P.push_back(String::fromUtf8(S));
  const TDateTime Base = EncodeDate(2019, 1, 1);
  RL->BeginUpdate();
  for (Int64 I = 0; I < Rows; ++I) {
    TMemoryRecordEh* Rec = RL->NewRecord();
    Rec->Data() = {R[size_t(I % 7)], P[size_t((I / 7) % 11)], Variant(TDateTime(Base.Val + double(I * 37 % 2000))),
                   Variant(RegionAmount(I))};
    RL->FetchRecord(Rec);
  }
  RL->EndUpdate();
  T->First();
  return T;
}

std::unique_ptr<TMemTableEh> MakeSourceTable() { return ShopRows() ? MakeShopTable() : MakeRegionTable(); }

TMemTableEh* SourceTable() {
  static std::unique_ptr<TMemTableEh> T;
  if (!T) T = MakeSourceTable();
  return T.get();
}

double ResidentMiB() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The pivot's definition over Source: 2 row fields (customer or region, product), year and quarter as column fields, sum and count of the amount.
void Define(TPivotDataSourceEh& DS, TMemTableEh* Source) {
  DS.SetDataSet(Source);
  // KEZ_PIVOT_LOG=1 prints the time of each build step and the process's resident memory after it.
  if (!dbwalk::Env("KEZ_PIVOT_LOG").isEmpty())
    DS.OnLogTimeMetric = [](TObject*, const String& Name, Cardinal Ms) {
      std::fprintf(stderr, "%s: %u ms, %.0f MiB\n", Name.toUtf8().constData(), Ms, ResidentMiB());
    };
  DS.SetDefaultDateTimeSliceLevels({dtslYearEh, dtslQuarterEh});
  DS.PivotFields()->AddAllPivotFields(true);
  DS.PivotDataStructBeginUpdate();
  DS.RowFields()->Add(ShopRows() ? "customer" : "region");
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

// The cells of the pivot: every row line (each row field's prefix) by every column line.
String GroupingSetsSql() {
  return QStringLiteral(
             "select %1, product, y, q, sum(amount), count(amount) from (select *, date_trunc('year', d) y,"
             " date_trunc('quarter', d) q from bench_pivot_sales) s group by grouping sets ((), (%1),"
             " (%1, product), (%1, product, y), (%1, product, y, q), (y), (y, q), (y, q, %1),"
             " (y, %1))")
      .arg(ShopRows() ? "customer" : "region");
}

bool HaveServer() { return !dbwalk::Env("KEZ_TEST_PGHOST").isEmpty(); }

// The query opened and every row of it read; the rows.
Int64 RunGroupingSets() {
  TADOQuery Q(nullptr);
  Q.SetConnection(Connection());
  Q.SQL()->SetText(GroupingSetsSql());
  Q.Open();
  Int64 Cells = 0;
  for (; !Q.Eof(); Q.Next()) ++Cells;
  return Cells;
}

// The server's work alone: the same groups made and counted there, one row sent (the stricter side to beat:
// reading the cells over the connection costs more than the server's aggregation).
Int64 RunGroupingSetsOnServer() {
  TADOQuery Q(nullptr);
  Q.SetConnection(Connection());
  Q.SQL()->SetText("select count(*) from (" + GroupingSetsSql() + ") g");
  Q.Open();
  return Q.Fields()->Fields(0)->AsLargeInt();
}

void BM_SqlGroupingSets(benchmark::State& State) {
  if (!HaveServer()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return;
  }
  Connection();
  Int64 Cells = 0;
  for (auto _ : State) Cells = RunGroupingSets();
  State.counters["cells"] = double(Cells);
}
BENCHMARK(BM_SqlGroupingSets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double Seconds(std::chrono::steady_clock::time_point Since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// What --first-build does in the new process: make the rows, then time one whole build (copy and build).
int FirstBuild() {
  std::unique_ptr<TMemTableEh> Source = MakeSourceTable();
  if (!dbwalk::Env("KEZ_PIVOT_LOG").isEmpty()) std::fprintf(stderr, "rows made: %.0f MiB\n", ResidentMiB());
  TPivotDataSourceEh DS(nullptr);
  Define(DS, Source.get());
  const auto Start = std::chrono::steady_clock::now();
  DS.LoadAndBuildPivotData();
  const double S = Seconds(Start);
  std::printf("%.6f %lld\n", S,
              (long long)(DS.ResultAggrTable()->RecordCount() + DS.TransResultAggrTable()->RecordCount()));
  std::fflush(stdout);
  // Freeing the tables is no part of what the user waits for.
  std::_Exit(0);
}

// What --floor does in the new process: make the rows, then time the least that any build keeping the data
// source's tables must do with the memory table's records as they are: a working table of the six source fields
// (the date and its two slices) and one of the four keys and two values, each filled with a record per row (the
// values copied, nothing worked out, sorted or totalled) and shown by its view.
int FloorBuild() {
  std::unique_ptr<TMemTableEh> Source = MakeSourceTable();
  TRecordsListEh* From = Source->MemTableData()->RecordsList();
  TPivotMemTableEh SourceCopy(nullptr), BaseCopy(nullptr);
  const auto Start = std::chrono::steady_clock::now();
  for (TPivotMemTableEh* T : {&SourceCopy, &BaseCopy}) {
    const bool Base = T == &BaseCopy;
    for (const char* Name : {"k1", "k2"}) T->FieldDefs()->Add(Name, ftWideString, 40);
    for (const char* Name : {"d", "dy", "dq"}) T->FieldDefs()->Add(Name, Base ? ftFloat : ftDate);
    T->FieldDefs()->Add("v", ftFloat);
    T->CreateDataSet();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    RL->BeginUpdate();
    for (Integer I = 0; I < From->Count(); ++I) {
      const TRecValuesEh& V = std::as_const(*From->Rec(I)).Data();
      TMemoryRecordEh* R = RL->NewRecord();
      R->Data() = {V[0], V[1], V[2], V[2], V[2], V[3]};
      RL->FetchRecord(R);
    }
    RL->EndUpdate();
  }
  std::printf("%.6f %d\n", Seconds(Start), SourceCopy.RecordCount() + BaseCopy.RecordCount());
  std::fflush(stdout);
  std::_Exit(0);
}

// The time of one whole first build (Mode "--first-build") or of the floor ("--floor") in a new process of this
// program; 0 when it failed.
double ChildRun(const char* Mode, Int64& Cells, const QString& Program = QString()) {
  const QByteArray Command =
      (Program.isEmpty() ? QCoreApplication::applicationFilePath() : Program).toUtf8() + ' ' + Mode;
  FILE* F = popen(Command.constData(), "r");
  if (!F) return 0;
  double S = 0;
  long long N = 0;
  if (std::fscanf(F, "%lf %lld", &S, &N) != 2) S = 0;
  Cells = N;
  return pclose(F) == 0 ? S : 0;
}

int Rounds() {
  const int N = qEnvironmentVariableIntValue("KEZ_PIVOT_ROUNDS");
  return N > 0 ? N : 5;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// Rounds of Build (seconds), of each of the Extra runs (seconds, e.g. the floor) and of the query
// in turn (on the server, then read); the medians, and the median and range of the ratios to the server's time,
// as counters.
using TExtraRuns = std::vector<std::pair<std::string, std::function<double()>>>;
template <typename F>
void AlternateWithSql(benchmark::State& State, const char* What, F&& Build, const TExtraRuns& Extra = {}) {
  const bool Sql = HaveServer();
  if (Sql) Connection();
  std::vector<double> B, Q, R, Read;
  std::vector<std::vector<double>> E(Extra.size()), ER(Extra.size());
  std::vector<bool> BuildFirst;  // per round: the build opened it (else the extra runs did)
  Int64 Cells = 0, SqlCells = 0;
  for (auto _ : State) {
    for (int I = 0; I < Rounds(); ++I) {
      // Every other round the extra runs go first: neither side always follows the same one.
      if (I % 2)
        for (size_t X = 0; X < Extra.size(); ++X) E[X].push_back(Extra[X].second());
      const double S = Build(Cells);
      if (I % 2 == 0)
        for (size_t X = 0; X < Extra.size(); ++X) E[X].push_back(Extra[X].second());
      if (S <= 0 || std::any_of(E.begin(), E.end(), [](const std::vector<double>& V) { return V.back() <= 0; })) {
        State.SkipWithError("the build failed");
        return;
      }
      B.push_back(S);
      BuildFirst.push_back(I % 2 == 0);
      if (!Sql) continue;
      auto Start = std::chrono::steady_clock::now();
      SqlCells = RunGroupingSetsOnServer();
      Q.push_back(Seconds(Start));
      R.push_back(B.back() / Q.back());
      Start = std::chrono::steady_clock::now();
      RunGroupingSets();
      Read.push_back(Seconds(Start));
      std::fprintf(stderr, "%s round %d: pivot %.0f ms, SQL on the server %.0f ms (ratio %.2f), read %.0f ms", What,
                   I + 1, B.back() * 1e3, Q.back() * 1e3, R.back(), Read.back() * 1e3);
      for (size_t X = 0; X < Extra.size(); ++X) {
        ER[X].push_back(E[X].back() / Q.back());
        std::fprintf(stderr, "; %s %.0f ms (ratio %.2f)", Extra[X].first.c_str(), E[X].back() * 1e3, ER[X].back());
      }
      std::fprintf(stderr, "\n");
    }
  }
  State.counters["pivot_ms"] = Median(B) * 1e3;
  if (!Extra.empty() && B.size() >= 2) {
    // A process that starts right after another one's end takes the memory that one gave back; one that starts after
    // a pause (here the query) may be given memory the machine must first make anew, which on a virtual machine can
    // cost more than the work. The rounds alternate which comes first, so each side's medians in both places show it.
    // Medians (ms) of a side's times in the rounds the build opened and in the others.
    auto ByPlace = [&BuildFirst](const std::vector<double>& V) {
      std::vector<double> Opened, Followed;
      for (size_t I = 0; I < V.size(); ++I) (BuildFirst[I] ? Opened : Followed).push_back(V[I]);
      return std::pair{Median(Opened) * 1e3, Median(Followed) * 1e3};
    };
    const auto [Opened, Followed] = ByPlace(B);
    std::fprintf(stderr, "%s: median %.0f ms when it opened its round, %.0f ms after the other runs", What, Opened,
                 Followed);
    for (size_t X = 0; X < Extra.size(); ++X) {
      const auto [AfterBuild, BeforeBuild] = ByPlace(E[X]);
      std::fprintf(stderr, "; %s %.0f ms before the build, %.0f ms after it", Extra[X].first.c_str(), BeforeBuild,
                   AfterBuild);
    }
    std::fprintf(stderr, "\n");
  }
  State.counters["cells"] = double(Cells);
  for (size_t X = 0; X < Extra.size(); ++X) State.counters[Extra[X].first + "_ms"] = Median(E[X]) * 1e3;
  if (!Sql) return;
  State.counters["sql_ms"] = Median(Q) * 1e3;
  State.counters["sql_read_ms"] = Median(Read) * 1e3;
  State.counters["sql_rows"] = double(SqlCells);
  auto Ratios = [&](const std::string& Name, const std::vector<double>& V) {
    State.counters[Name] = Median(V);
    State.counters[Name + "_min"] = *std::min_element(V.begin(), V.end());
    State.counters[Name + "_max"] = *std::max_element(V.begin(), V.end());
  };
  Ratios("ratio", R);
  for (size_t X = 0; X < Extra.size(); ++X) Ratios(Extra[X].first + "_ratio", ER[X]);
}

// The first build's rounds. KEZ_PIVOT_OTHER names another build of this program (of an earlier commit, say)
// whose first build each round times too, right after this one's ("other"); KEZ_PIVOT_FLOOR=1 adds the floor's
// (--floor) to each round.
void BM_FirstBuildVsSql(benchmark::State& State) {
  TExtraRuns Extra;
  const QString Other = dbwalk::Env("KEZ_PIVOT_OTHER");
  if (!Other.isEmpty())
    Extra.emplace_back("other", [Other] {
      Int64 Cells = 0;
      return ChildRun("--first-build", Cells, Other);
    });
  if (!dbwalk::Env("KEZ_PIVOT_FLOOR").isEmpty())
    Extra.emplace_back("floor", [] {
      Int64 Records = 0;
      return ChildRun("--floor", Records);
    });
  AlternateWithSql(State, "first build", [](Int64& Cells) { return ChildRun("--first-build", Cells); }, Extra);
}
BENCHMARK(BM_FirstBuildVsSql)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WarmBuildVsSql(benchmark::State& State) {
  TMemTableEh* Source = SourceTable();
  {
    TPivotDataSourceEh DS(nullptr);
    Define(DS, Source);
    DS.LoadAndBuildPivotData();
  }
  AlternateWithSql(State, "warm build", [Source](Int64& Cells) {
    auto DS = std::make_unique<TPivotDataSourceEh>(nullptr);
    Define(*DS, Source);
    const auto Start = std::chrono::steady_clock::now();
    DS->LoadAndBuildPivotData();
    const double S = Seconds(Start);
    Cells = DS->ResultAggrTable()->RecordCount() + DS->TransResultAggrTable()->RecordCount();
    return S;
  });
}
BENCHMARK(BM_WarmBuildVsSql)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--first-build") == 0) return FirstBuild();
  if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return FloorBuild();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double P = Reporter.Time("BM_PivotBuild"), S = Reporter.Time("BM_SqlGroupingSets");
  if (P > 0 && S > 0) std::printf("pivot build / SQL grouping sets: %.2f (real time)\n", P / S);
  const double B = Reporter.Time("BM_PivotRebuild");
  if (B > 0 && S > 0) std::printf("pivot rebuild of copied rows / SQL grouping sets: %.2f (real time)\n", B / S);
  if (HaveServer()) Connection()->Execute("drop table if exists bench_pivot_sales");
  benchmark::Shutdown();
  return 0;
}
