// The memory table's hot paths over 1,000,000 rows: sorting by a Cyrillic text without case and then an
// integer, against SQLite's ORDER BY over the same rows with a collation that calls the same comparer
// (AnsiCompareText); and filtering by "name LIKE '%ив%' AND qty > 10" without case against SQLite's WHERE
// (its LIKE replaced by the same case-insensitive match) and a bare loop over a vector.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/MemTableBenchRows.h"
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

void BM_MemTableSort(benchmark::State& State) {
  TMemTableEh* T = SharedTable().T;
  for (auto _ : State) {
    State.PauseTiming();
    T->SetSortOrder("");
    State.ResumeTiming();
    T->SetSortOrder("name, qty");
    benchmark::DoNotOptimize(T->RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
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

void BM_SqliteOrderBy(benchmark::State& State) {
  TBenchSqlite& S = SharedSqlite();
  for (auto _ : State) benchmark::DoNotOptimize(S.Run("select rowid from t order by name collate RU_CI, qty"));
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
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

BENCHMARK(BM_MemTableSort)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();
BENCHMARK(BM_SqliteOrderBy)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();
BENCHMARK(BM_MemTableFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_SqliteWhere)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_BareLoopFilter)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  auto Ratio = [&](const char* A, const char* B) {
    const double TA = Reporter.CpuTime(A), TB = Reporter.CpuTime(B);
    if (TA > 0 && TB > 0) std::printf("%s / %s: %.2fx (CPU)\n", A, B, TA / TB);
  };
  Ratio("BM_MemTableSort", "BM_SqliteOrderBy");
  Ratio("BM_MemTableFilter", "BM_SqliteWhere");
  Ratio("BM_MemTableFilter", "BM_BareLoopFilter");
  benchmark::Shutdown();
  return 0;
}
