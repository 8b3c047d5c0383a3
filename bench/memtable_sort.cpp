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
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

struct Row {
  String Name;
  Integer Qty;
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> R = [] {
    static const char16_t* Syllables[] = {u"ив", u"ан", u"ов", u"пе", u"тр", u"си", u"до", u"ёл", u"кин", u"ра",
                                          u"Ив", u"АН", u"Ов", u"ПЕ", u"ма", u"ша", u"ук", u"ен", u"ко", u"ль"};
    std::mt19937 Rng(35);
    std::vector<Row> V;
    const Integer N = Integer(qEnvironmentVariableIntValue("KEZ_BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("KEZ_BENCH_ROWS")
                                                                               : 1000000);
    V.reserve(size_t(N));
    for (Integer I = 0; I < N; ++I) {
      String S;
      const int Parts = 2 + int(Rng() % 3);
      for (int P = 0; P < Parts; ++P) S += QString::fromUtf16(Syllables[Rng() % 20]);
      V.push_back({S, Integer(Rng() % 100)});
    }
    return V;
  }();
  return R;
}

// ---- the memory table ----------------------------------------------------------------------------------------
struct Table {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  Table() {
    T->FieldDefs()->Add("name", ftWideString, 40);
    T->FieldDefs()->Add("qty", ftInteger);
    T->CreateDataSet();
    T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const Row& R : Rows()) {
      TMemoryRecordEh* M = RL->NewRecord();
      M->Data()[0] = Variant(R.Name);
      M->Data()[1] = Variant(R.Qty);
      RL->FetchRecord(M);
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  }
};

Table& SharedTable() {
  static Table T;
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
int RuCollation(void*, int L1, const void* S1, int L2, const void* S2) {
  return AnsiCompareText(QString::fromUtf8(static_cast<const char*>(S1), L1),
                         QString::fromUtf8(static_cast<const char*>(S2), L2));
}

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

struct Sqlite {
  sqlite3* Db = nullptr;
  Sqlite() {
    sqlite3_open(":memory:", &Db);
    sqlite3_create_collation(Db, "RU_CI", SQLITE_UTF8, nullptr, RuCollation);
    sqlite3_create_function(Db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SqliteLike, nullptr, nullptr);
    sqlite3_exec(Db, "create table t (name text, qty integer)", nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* Ins = nullptr;
    sqlite3_prepare_v2(Db, "insert into t values (?, ?)", -1, &Ins, nullptr);
    for (const Row& R : Rows()) {
      const QByteArray U = R.Name.toUtf8();
      sqlite3_bind_text(Ins, 1, U.constData(), int(U.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(Ins, 2, R.Qty);
      sqlite3_step(Ins);
      sqlite3_reset(Ins);
    }
    sqlite3_finalize(Ins);
    sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
  }
  ~Sqlite() { sqlite3_close(Db); }
  Integer Run(const char* Sql) {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr);
    Integer N = 0;
    while (sqlite3_step(S) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
      ++N;
    }
    sqlite3_finalize(S);
    return N;
  }
};

Sqlite& SharedSqlite() {
  static Sqlite S;
  return S;
}

void BM_SqliteOrderBy(benchmark::State& State) {
  Sqlite& S = SharedSqlite();
  for (auto _ : State) benchmark::DoNotOptimize(S.Run("select rowid from t order by name collate RU_CI, qty"));
  State.SetItemsProcessed(State.iterations() * Integer(Rows().size()));
}

void BM_SqliteWhere(benchmark::State& State) {
  Sqlite& S = SharedSqlite();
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
      if (X.Qty > 10 && LikeNoCase(X.Name, QStringLiteral("%ив%"))) ++Count;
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
