// The memory table's hot paths over 1,000,000 rows (KEZ_BENCH_ROWS to change).
// Sorts, on the rows a user meets (bench/MemTableBenchRows.h, MakeScenarioRows): an id, a name that is mostly
// distinct and in mixed case ("Петров А.В. 1234", "иванова е.н. 77", some Nulls and empty texts, each a text of
// its own as after a fetch), an integer below a million (3% Null), a date and a numeric(15,2) amount. The whole
// sort as a user triggers it (SetSortOrder) against, in the same process:
//   - by the integer: std::sort of the same ints, and SQLite :memory: ORDER BY of the same rows;
//   - by the name without case: std::sort of the names' precomputed QCollator sort keys.
// Filtering by "name LIKE '%ив%' AND qty > 10" without case (on rows of syllables) against SQLite's WHERE (its
// LIKE replaced by the same case-insensitive match) and a bare loop over a vector.
// With --memory=table or --memory=sqlite it loads the rows into that side alone and prints the memory it took
// per million rows (run each in a fresh process).
// With --first-rounds=N it runs N rounds of fresh processes, each timing the first sort by the integer (or, in
// turn, its floor: the fresh memory any such sort writes, plus std::sort of the ints) and std::sort of the ints,
// and prints the median and range of both ratios.
// With --rounds=N the program instead times the sorts and their references in turn (A B A B ...) N times, in
// thread CPU time, and prints the first round's ratios (the first sorts of a fresh process), then the median and
// range of the others.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/MemTableBenchRows.h"
#include "grid/base/SortKeysEh.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

using Row = TBenchRow;

const std::vector<Row>& Rows() {
  static const char16_t* Syllables[] = {u"ив", u"ан", u"ов", u"пе", u"тр", u"си", u"до", u"ёл", u"кин", u"ра",
                                        u"Ив", u"АН", u"Ов", u"ПЕ", u"ма", u"ша", u"ук", u"ен", u"ко",  u"ль"};
  static const std::vector<Row> R = MakeBenchRows(Syllables, 35, 100);
  return R;
}

TBenchRowsTable& SharedTable() {
  static TBenchRowsTable T(Rows(), "qty");
  return T;
}

// ---- the shop's rows ------------------------------------------------------------------------------------------
// Names as people type them into the shop's lists; integers up to a million.
const std::vector<TShopRow>& ShopRows() {
  static const std::vector<TShopRow> R = MakeScenarioRows(1234, 1000000);
  return R;
}

TScenarioTable& ShopTable() {
  static TScenarioTable T(ShopRows());
  return T;
}

// The same rows in SQLite.
struct TShopSqlite {
  sqlite3* Db = nullptr;
  TShopSqlite() {
    sqlite3_open(":memory:", &Db);
    InsertScenarioRows(Db, ShopRows());
  }
  ~TShopSqlite() { sqlite3_close(Db); }
  TShopSqlite(const TShopSqlite&) = delete;
  TShopSqlite& operator=(const TShopSqlite&) = delete;
  Integer OrderByQty() {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "select rowid from t order by num", -1, &S, nullptr);
    Integer N = 0;
    while (sqlite3_step(S) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
      ++N;
    }
    sqlite3_finalize(S);
    return N;
  }
};

TShopSqlite& ShopSqlite() {
  static TShopSqlite S;
  return S;
}

// The references: the same ints, and the names' sort keys made beforehand (Nulls have none).
const std::vector<Integer>& ShopInts() {
  static const std::vector<Integer> V = [] {
    std::vector<Integer> R;
    for (const TShopRow& Row : ShopRows())
      if (!Row.NumNull) R.push_back(Row.Num);
    return R;
  }();
  return V;
}

const std::vector<QCollatorSortKey>& ShopKeys() {
  static const std::vector<QCollatorSortKey> V = [] {
    std::vector<QCollatorSortKey> R;
    QCollator& C = RuCollator(false);
    for (const TShopRow& Row : ShopRows())
      if (!Row.NameNull) R.push_back(C.sortKey(Row.Name));
    return R;
  }();
  return V;
}

void SortTable(const char* Order) {
  TMemTableEh* T = ShopTable().T;
  T->SetSortOrder(Order);
  benchmark::DoNotOptimize(T->RecordCount());
}

void StdSortInts(std::vector<Integer>& V) { std::sort(V.begin(), V.end()); }

void StdSortKeys(std::vector<QCollatorSortKey>& V) {
  std::sort(V.begin(), V.end(), [](const QCollatorSortKey& A, const QCollatorSortKey& B) { return A.compare(B) < 0; });
}

void BM_MemTableSortByQty(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    ShopTable().T->SetSortOrder("");
    State.ResumeTiming();
    SortTable("num");
  }
  State.SetItemsProcessed(State.iterations() * Integer(ShopRows().size()));
}

void BM_StdSortInts(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<Integer> V = ShopInts();
    State.ResumeTiming();
    StdSortInts(V);
    benchmark::DoNotOptimize(V.data());
  }
  State.SetItemsProcessed(State.iterations() * Integer(ShopRows().size()));
}

void BM_SqliteOrderByQty(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(ShopSqlite().OrderByQty());
  State.SetItemsProcessed(State.iterations() * Integer(ShopRows().size()));
}

void BM_MemTableSortByName(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    ShopTable().T->SetSortOrder("");
    State.ResumeTiming();
    SortTable("name");
  }
  State.SetItemsProcessed(State.iterations() * Integer(ShopRows().size()));
}

void BM_StdSortCollatorKeys(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<QCollatorSortKey> V = ShopKeys();
    State.ResumeTiming();
    StdSortKeys(V);
    benchmark::DoNotOptimize(V.data());
  }
  State.SetItemsProcessed(State.iterations() * Integer(ShopRows().size()));
}

void BM_MemTableFilter(benchmark::State& State) {
  TMemTableEh* T = SharedTable().T;
  T->SetSortOrder("");
  T->SetFilter("name LIKE '%ив%' AND qty > 10");
  Integer Count = 0;
  for (auto _ : State) {
    State.PauseTiming();
    T->SetFiltered(false);
    State.ResumeTiming();
    T->SetFiltered(true);
    Count = T->RecordCount();
    benchmark::DoNotOptimize(Count);
  }
  T->SetFiltered(false);
  State.counters["rows"] = double(Count);
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

// ---- SQLite over the same rows ----------------------------------------------------------------------------------
// LIKE with '%' and '_' and case folded as the table folds it, for a like-for-like WHERE.
bool LikeNoCase(const String& Text, const String& Pattern) {
  const String T = Text.toLower(), P = Pattern.toLower();
  std::function<bool(int, int)> Match = [&](int I, int J) -> bool {
    if (J == P.size()) return I == T.size();
    if (P[J] == u'%') {
      for (int K = I; K <= T.size(); ++K)
        if (Match(K, J + 1)) return true;
      return false;
    }
    return I < T.size() && (P[J] == u'_' || P[J] == T[I]) && Match(I + 1, J + 1);
  };
  return Match(0, 0);
}

void SqliteLike(sqlite3_context* C, int, sqlite3_value** A) {
  const String Pattern = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(A[0])));
  const String Text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(A[1])));
  sqlite3_result_int(C, LikeNoCase(Text, Pattern) ? 1 : 0);
}

TBenchSqlite& SharedSqlite() {
  static TBenchSqlite S(Rows(), "qty", [](sqlite3* Db) {
    sqlite3_create_function(Db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SqliteLike, nullptr, nullptr);
  });
  return S;
}

void BM_SqliteWhere(benchmark::State& State) {
  TBenchSqlite& S = SharedSqlite();
  Integer Count = 0;
  for (auto _ : State) Count = S.Run("select rowid from t where name like '%ив%' and qty > 10");
  State.counters["rows"] = double(Count);
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_BareLoopFilter(benchmark::State& State) {
  const std::vector<Row>& R = Rows();
  Integer Count = 0;
  for (auto _ : State) {
    Count = 0;
    for (const Row& X : R)
      if (X.Num > 10 && LikeNoCase(X.Name, QStringLiteral("%ив%"))) ++Count;
    benchmark::DoNotOptimize(Count);
  }
  State.counters["rows"] = double(Count);
  State.SetItemsProcessed(State.iterations() * Integer(R.size()));
}

BENCHMARK(BM_MemTableSortByQty)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_StdSortInts)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_SqliteOrderByQty)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_MemTableSortByName)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_StdSortCollatorKeys)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_MemTableFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_SqliteWhere)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_BareLoopFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();


// ---- alternating rounds ------------------------------------------------------------------------------------------
double ThreadSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

template <class F>
double Timed(F&& Work) {
  const double T0 = ThreadSeconds();
  Work();
  return ThreadSeconds() - T0;
}

// The first round (the first sort of the process) alone, then the median and range of the others (warm).
void PrintRatios(const char* Workload, const std::vector<double>& Ours, const std::vector<double>& Ref) {
  auto Median = [](std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
  };
  std::printf("%s: first %.0f / %.0f ms = %.2fx", Workload, Ours[0] * 1e3, Ref[0] * 1e3, Ours[0] / Ref[0]);
  if (Ours.size() > 1) {
    const std::vector<double> O(Ours.begin() + 1, Ours.end()), F(Ref.begin() + 1, Ref.end());
    std::vector<double> R;
    for (size_t I = 0; I < O.size(); ++I) R.push_back(O[I] / F[I]);
    std::printf("; warm over %zu rounds: ours %.0f ms, reference %.0f ms (medians), ratio %.2fx (%.2f..%.2f)", R.size(),
                Median(O) * 1e3, Median(F) * 1e3, Median(R), *std::min_element(R.begin(), R.end()),
                *std::max_element(R.begin(), R.end()));
  }
  std::printf("\n");
}

int RunRounds(int Rounds) {
  // Everything the rounds read is made first: only the sorts are timed.
  ShopTable();
  ShopSqlite();
  ShopInts();
  ShopKeys();
  std::vector<double> QtyOurs, QtyStd, QtySqlite, NameOurs, NameKeys;
  for (int I = 0; I < Rounds; ++I) {
    ShopTable().T->SetSortOrder("");
    QtyOurs.push_back(Timed([] { SortTable("num"); }));
    std::vector<Integer> V = ShopInts();
    QtyStd.push_back(Timed([&] { StdSortInts(V); }));
    QtySqlite.push_back(Timed([] { ShopSqlite().OrderByQty(); }));
    ShopTable().T->SetSortOrder("");
    NameOurs.push_back(Timed([] { SortTable("name"); }));
    std::vector<QCollatorSortKey> K = ShopKeys();
    NameKeys.push_back(Timed([&] { StdSortKeys(K); }));
    std::printf("round %d: by num %.0f ms, std::sort %.0f ms, SQLite %.0f ms; by name %.0f ms, std::sort of keys %.0f ms\n",
                I + 1, QtyOurs.back() * 1e3, QtyStd.back() * 1e3, QtySqlite.back() * 1e3, NameOurs.back() * 1e3,
                NameKeys.back() * 1e3);
    std::fflush(stdout);
  }
  std::printf("%zu rows\n", ShopRows().size());
  PrintRatios("sort by num / std::sort of the ints", QtyOurs, QtyStd);
  PrintRatios("sort by num / SQLite ORDER BY num", QtyOurs, QtySqlite);
  PrintRatios("sort by name / std::sort of QCollator keys", NameOurs, NameKeys);
  return 0;
}
}  // namespace

// ---- the first sort of a fresh process, against its floor --------------------------------------------------------
// The least the table's first sort by the integer does beyond std::sort of the ints, as the sort is made: the
// memory it must take fresh from the system and write once: the rows' storage positions that the view hands to the
// sort (4 bytes a row), the (key, row) pairs that a sort of the keys by their digits works in (8 bytes a numbered
// row), and the rows' list handles noted by position (8 bytes a row) for the nodes to be told their places in the
// order they lie, each taken as the sort takes it and written once; then std::sort of the ints on top.
double FloorOfFirstSort(std::vector<Integer>& Ints) {
  return Timed([&] {
    const size_t N = ShopRows().size();
    // As the sort takes them: the positions in a plain vector, the pairs and handles in the sort's own blocks.
    std::vector<Integer> Positions(N);
    for (size_t I = 0; I < N; ++I) Positions[I] = Integer(I);
    TSortVectorEh<UInt64> Pairs(Ints.size());
    for (size_t I = 0; I < Ints.size(); ++I) Pairs[I] = UInt64(std::uint32_t(Ints[I])) << 32 | I;
    TSortVectorEh<void*> Handles(N);
    for (size_t I = 0; I < N; ++I) Handles[I] = &Positions[I];
    benchmark::DoNotOptimize(Positions.data());
    benchmark::DoNotOptimize(Pairs.data());
    benchmark::DoNotOptimize(Handles.data());
    StdSortInts(Ints);
  });
}

// In a fresh process (--first=table|floor): the table and the references made first, then the first sort by the
// integer (or its floor), then std::sort of the ints; prints both times in ms (thread CPU).
int RunFirst(const char* Side) {
  ShopTable();
  ShopSqlite();
  std::vector<Integer> V = ShopInts(), W = ShopInts();
  const double Subject = std::strcmp(Side, "floor") == 0 ? FloorOfFirstSort(V) : Timed([] { SortTable("num"); });
  const double Ref = Timed([&] { StdSortInts(W); });
  std::printf("%.3f %.3f\n", Subject * 1e3, Ref * 1e3);
  std::fflush(stdout);
  std::_Exit(0);  // the teardown is not measured
}

// Rounds of fresh processes, the table's first sort and the floor's in turn (which goes first alternates); the
// median and range of each one's ratio to std::sort of the ints in the same process.
int RunFirstRounds(int Rounds, const char* Self) {
  std::vector<double> Ratio[2], Ms[2], Ref[2];
  const char* Sides[2] = {"table", "floor"};
  for (int R = 0; R < Rounds; ++R)
    for (int K = 0; K < 2; ++K) {
      const int S = R % 2 ? 1 - K : K;
      const std::string Cmd = std::string(Self) + " --first=" + Sides[S];
      FILE* P = popen(Cmd.c_str(), "r");
      double A = 0, B = 0;
      if (!P || std::fscanf(P, "%lf %lf", &A, &B) != 2 || B <= 0) {
        std::fprintf(stderr, "a run of %s gave no figures\n", Cmd.c_str());
        return 1;
      }
      pclose(P);
      Ms[S].push_back(A);
      Ref[S].push_back(B);
      Ratio[S].push_back(A / B);
      std::printf("round %d, %s: %.0f ms, std::sort %.0f ms, ratio %.2f\n", R + 1, Sides[S], A, B, A / B);
      std::fflush(stdout);
    }
  auto Median = [](std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
  };
  for (int S = 0; S < 2; ++S)
    std::printf("first sort by num, %s / std::sort of the ints: median %.2fx [%.2f-%.2f] (%.0f ms / %.0f ms)\n",
                S == 0 ? "the table" : "the floor", Median(Ratio[S]),
                *std::min_element(Ratio[S].begin(), Ratio[S].end()),
                *std::max_element(Ratio[S].begin(), Ratio[S].end()),
                Median(Ms[S]), Median(Ref[S]));
  return 0;
}

// ---- memory held per million rows -------------------------------------------------------------------------------
// In a fresh process: the rows made first (both sides hold the same source rows), then only the memory table or
// only SQLite :memory: loaded with them; prints what the process grew by, resident and at its peak.
int RunMemory(const char* Side) {
  const size_t N = ShopRows().size();
  const long Rss0 = StatusKb("VmRSS"), Peak0 = StatusKb("VmHWM");
  const bool Table = std::strcmp(Side, "table") == 0;
  const double Load = Timed([&] {
    if (Table)
      benchmark::DoNotOptimize(ShopTable().T->RecordCount());
    else
      benchmark::DoNotOptimize(ShopSqlite().Db);
  });
  const long Rss1 = StatusKb("VmRSS"), Peak1 = StatusKb("VmHWM");
  const double PerMillion = 1e6 / double(N) / 1024;
  std::printf("%s: %zu rows, resident +%.1f MiB, peak +%.1f MiB per million rows, loaded in %.0f ms (thread CPU)\n",
              Table ? "memory table" : "SQLite :memory:", N, double(Rss1 - Rss0) * PerMillion,
              double(Peak1 - std::max(Peak0, Rss0)) * PerMillion, Load * 1e3);
  return 0;
}

int main(int argc, char** argv) {
  for (int I = 1; I < argc; ++I) {
    if (std::strncmp(argv[I], "--rounds=", 9) == 0) return RunRounds(std::max(1, std::atoi(argv[I] + 9)));
    if (std::strncmp(argv[I], "--memory=", 9) == 0) return RunMemory(argv[I] + 9);
    if (std::strncmp(argv[I], "--first=", 8) == 0) return RunFirst(argv[I] + 8);
    if (std::strncmp(argv[I], "--first-rounds=", 15) == 0)
      return RunFirstRounds(std::max(1, std::atoi(argv[I] + 15)), argv[0]);
  }
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  auto Ratio = [&](const char* A, const char* B) {
    const double TA = Reporter.CpuTime(A), TB = Reporter.CpuTime(B);
    if (TA > 0 && TB > 0) std::printf("%s / %s: %.2fx (CPU)\n", A, B, TA / TB);
  };
  Ratio("BM_MemTableSortByQty", "BM_StdSortInts");
  Ratio("BM_MemTableSortByQty", "BM_SqliteOrderByQty");
  Ratio("BM_MemTableSortByName", "BM_StdSortCollatorKeys");
  Ratio("BM_MemTableFilter", "BM_SqliteWhere");
  Ratio("BM_MemTableFilter", "BM_BareLoopFilter");
  benchmark::Shutdown();
  return 0;
}
