// The rows the memory table's benchmarks work on, and the two stores they are timed in: a memory table
// (a name and an integer column, texts without case) and an SQLite :memory: table with a Russian collation
// RU_CI that calls the table's own comparer (AnsiCompareText). KEZ_BENCH_ROWS changes the row count (1,000,000).
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <random>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

struct TBenchRow {
  String Name;
  Integer Num;
};

// Names of two to four of the twenty syllables and an integer below Modulus, drawn from one seeded generator.
inline std::vector<TBenchRow> MakeBenchRows(const char16_t* const (&Syllables)[20], unsigned Seed, Integer Modulus) {
  std::mt19937 Rng(Seed);
  const int Env = qEnvironmentVariableIntValue("KEZ_BENCH_ROWS");
  const Integer N = Env > 0 ? Integer(Env) : 1000000;
  std::vector<TBenchRow> V;
  V.reserve(size_t(N));
  for (Integer I = 0; I < N; ++I) {
    String S;
    const int Parts = 2 + int(Rng() % 3);
    for (int P = 0; P < Parts; ++P) S += QString::fromUtf16(Syllables[Rng() % 20]);
    V.push_back({S, Integer(Rng() % Modulus)});
  }
  return V;
}

// A memory table of the rows: "name" (wide string) and NumField (integer), texts compared without case.
struct TBenchRowsTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  TBenchRowsTable(const std::vector<TBenchRow>& Rows, const char* NumField) {
    T->FieldDefs()->Add("name", ftWideString, 40);
    T->FieldDefs()->Add(NumField, ftInteger);
    T->CreateDataSet();
    T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TBenchRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      M->Data()[0] = Variant(R.Name);
      M->Data()[1] = Variant(R.Num);
      RL->FetchRecord(M);
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  }
};

inline int BenchRuCollation(void*, int L1, const void* S1, int L2, const void* S2) {
  return AnsiCompareText(QString::fromUtf8(static_cast<const char*>(S1), L1),
                         QString::fromUtf8(static_cast<const char*>(S2), L2));
}

// An SQLite :memory: table t (name text, NumField integer) of the rows; Setup adds functions before loading.
struct TBenchSqlite {
  sqlite3* Db = nullptr;
  TBenchSqlite(const std::vector<TBenchRow>& Rows, const char* NumField,
               const std::function<void(sqlite3*)>& Setup = nullptr) {
    sqlite3_open(":memory:", &Db);
    sqlite3_create_collation(Db, "RU_CI", SQLITE_UTF8, nullptr, BenchRuCollation);
    if (Setup) Setup(Db);
    const QByteArray Create = QByteArray("create table t (name text, ") + NumField + " integer)";
    sqlite3_exec(Db, Create.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* Ins = nullptr;
    sqlite3_prepare_v2(Db, "insert into t values (?, ?)", -1, &Ins, nullptr);
    for (const TBenchRow& R : Rows) {
      const QByteArray U = R.Name.toUtf8();
      sqlite3_bind_text(Ins, 1, U.constData(), int(U.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(Ins, 2, R.Num);
      sqlite3_step(Ins);
      sqlite3_reset(Ins);
    }
    sqlite3_finalize(Ins);
    sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
  }
  ~TBenchSqlite() { sqlite3_close(Db); }
  TBenchSqlite(const TBenchSqlite&) = delete;
  TBenchSqlite& operator=(const TBenchSqlite&) = delete;
  // Steps through the query's rows; the count of rows.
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
