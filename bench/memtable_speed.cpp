// The memory table's sorts and text filters over 1,000,000 rows (KEZ_BENCH_ROWS to change), each against
// the same work done the plainest way in the same process:
//   - sort by an integer column: std::sort of the same ints, and SQLite :memory: ORDER BY;
//   - sort by a Cyrillic text without case: std::sort of precomputed QCollator sort keys, and SQLite ORDER BY
//     with a collation that calls the same comparer (AnsiCompareText);
//   - filter "name LIKE 'пет%'" and "name LIKE '%ван%'" without case: a bare QString startsWith / contains loop.
// The ratios (CPU time, medians when repeated) are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/MemTableBenchRows.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

using Row = TBenchRow;

const std::vector<Row>& Rows() {
  // Surnames of syllables in mixed case, so that case and the collation both matter.
  static const char16_t* Syllables[] = {u"пет", u"ван", u"ив", u"ов", u"Пет", u"ВАН", u"си", u"до", u"ёл",  u"кин",
                                        u"ра",  u"ма",  u"ша", u"ук", u"ен",  u"ко",  u"ль", u"ПЕ", u"Ван", u"тр"};
  static const std::vector<Row> R = MakeBenchRows(Syllables, 58, 2000000000);
  return R;
}

TBenchRowsTable& SharedTable() {
  static TBenchRowsTable T(Rows(), "num");
  return T;
}

void TableSort(benchmark::State& State, const char* Order) {
  TMemTableEh* T = SharedTable().T;
  for (auto _ : State) {
    State.PauseTiming();
    T->SetSortOrder("");
    State.ResumeTiming();
    T->SetSortOrder(Order);
    benchmark::DoNotOptimize(T->RecordCount());
  }
  T->SetSortOrder("");
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_TableSortInt(benchmark::State& State) { TableSort(State, "num"); }
void BM_TableSortText(benchmark::State& State) { TableSort(State, "name"); }

// Fresh: each filter follows a change of the stored records, so the texts the storage keeps for LIKE filters
// are made anew in it; otherwise they are made by an untimed first filter, as by the first letter typed.
void TableFilter(benchmark::State& State, const char* Filter, bool Fresh = false) {
  TMemTableEh* T = SharedTable().T;
  T->SetFilter(Filter);
  T->SetFiltered(true);
  T->SetFiltered(false);
  Integer Count = 0;
  for (auto _ : State) {
    State.PauseTiming();
    T->SetFiltered(false);
    if (Fresh) T->MemTableData()->RecordsList()->Changed();
    State.ResumeTiming();
    T->SetFiltered(true);
    Count = T->RecordCount();
    benchmark::DoNotOptimize(Count);
  }
  T->SetFiltered(false);
  State.counters["rows"] = double(Count);
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_TableFilterPrefix(benchmark::State& State) { TableFilter(State, "name LIKE 'пет%'"); }
void BM_TableFilterContains(benchmark::State& State) { TableFilter(State, "name LIKE '%ван%'"); }
void BM_TableFilterPrefixFresh(benchmark::State& State) { TableFilter(State, "name LIKE 'пет%'", true); }

// ---- the plainest way --------------------------------------------------------------------------------------------
void BM_StdSortInts(benchmark::State& State) {
  std::vector<Integer> Ints;
  for (const Row& R : Rows()) Ints.push_back(R.Num);
  std::vector<Integer> Work;
  for (auto _ : State) {
    State.PauseTiming();
    Work = Ints;
    State.ResumeTiming();
    std::sort(Work.begin(), Work.end());
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_StdSortCollatorKeys(benchmark::State& State) {
  QCollator Collator(QLocale(QLocale::Russian, QLocale::Russia));
  Collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> Keys;
  Keys.reserve(Rows().size());
  for (const Row& R : Rows()) Keys.push_back(Collator.sortKey(R.Name));
  std::vector<Integer> Order(Rows().size());
  for (auto _ : State) {
    State.PauseTiming();
    std::iota(Order.begin(), Order.end(), 0);
    State.ResumeTiming();
    std::sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
      const int C = Keys[size_t(A)].compare(Keys[size_t(B)]);
      return C < 0 || (C == 0 && A < B);
    });
    benchmark::DoNotOptimize(Order.data());
  }
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BareLoop(benchmark::State& State, bool Prefix) {
  const String Needle = Prefix ? QStringLiteral("пет") : QStringLiteral("ван");
  Integer Count = 0;
  for (auto _ : State) {
    Count = 0;
    for (const Row& R : Rows())
      if (Prefix ? R.Name.startsWith(Needle, Qt::CaseInsensitive) : R.Name.contains(Needle, Qt::CaseInsensitive))
        ++Count;
    benchmark::DoNotOptimize(Count);
  }
  State.counters["rows"] = double(Count);
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_BareStartsWith(benchmark::State& State) { BareLoop(State, true); }
void BM_BareContains(benchmark::State& State) { BareLoop(State, false); }

// ---- SQLite over the same rows ----------------------------------------------------------------------------------
TBenchSqlite& SharedSqlite() {
  static TBenchSqlite S(Rows(), "num");
  return S;
}

void SqliteOrderBy(benchmark::State& State, const char* Sql) {
  TBenchSqlite& S = SharedSqlite();
  for (auto _ : State) benchmark::DoNotOptimize(S.Run(Sql));
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_SqliteOrderByInt(benchmark::State& State) { SqliteOrderBy(State, "select rowid from t order by num"); }
void BM_SqliteOrderByText(benchmark::State& State) {
  SqliteOrderBy(State, "select rowid from t order by name collate RU_CI");
}

#define KEZ_BENCH(Name, N) BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Iterations(N)->MeasureProcessCPUTime()
KEZ_BENCH(BM_TableSortInt, 2);
KEZ_BENCH(BM_StdSortInts, 5);
KEZ_BENCH(BM_SqliteOrderByInt, 2);
KEZ_BENCH(BM_TableSortText, 2);
KEZ_BENCH(BM_StdSortCollatorKeys, 2);
KEZ_BENCH(BM_SqliteOrderByText, 1);
KEZ_BENCH(BM_TableFilterPrefix, 3);
KEZ_BENCH(BM_BareStartsWith, 5);
KEZ_BENCH(BM_TableFilterContains, 3);
KEZ_BENCH(BM_TableFilterPrefixFresh, 3);
KEZ_BENCH(BM_BareContains, 5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintCpuRatio(Reporter, "BM_TableSortInt", "BM_StdSortInts", "sort by an integer / std::sort of the ints");
  PrintCpuRatio(Reporter, "BM_TableSortInt", "BM_SqliteOrderByInt", "sort by an integer / SQLite ORDER BY");
  PrintCpuRatio(Reporter, "BM_TableSortText", "BM_StdSortCollatorKeys",
                "sort by a text without case / std::sort of QCollator sort keys");
  PrintCpuRatio(Reporter, "BM_TableSortText", "BM_SqliteOrderByText",
                "sort by a text without case / SQLite ORDER BY with the same collation");
  PrintCpuRatio(Reporter, "BM_TableFilterPrefix", "BM_BareStartsWith", "LIKE 'пет%' / bare startsWith loop");
  PrintCpuRatio(Reporter, "BM_TableFilterContains", "BM_BareContains", "LIKE '%ван%' / bare contains loop");
  PrintCpuRatio(Reporter, "BM_TableFilterPrefixFresh", "BM_BareStartsWith",
                "LIKE 'пет%' after a change of the records / bare startsWith loop");
  benchmark::Shutdown();
  return 0;
}
