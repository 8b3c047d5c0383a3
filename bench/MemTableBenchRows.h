// The rows the memory table's benchmarks work on, and the two stores they are timed in: a memory table
// (a name and an integer column, texts without case) and an SQLite :memory: table with a Russian collation
// RU_CI that calls the table's own comparer (AnsiCompareText). KEZ_BENCH_ROWS changes the row count (1,000,000).
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A row of the shop's kind: a name as people type them into the shop's lists, a number and (where asked for) a
// date, each Null now and then; plain values, so that a bare loop reads them without a Variant.
struct TShopRow {
  String Name;  // empty for Null and for an empty text
  bool NameNull = false;
  Integer Num = 0;
  bool NumNull = false;
  double Day = 0;
  bool DayNull = false;
  Integer Id = 0;         // with Amounts: 1, 2, 3 ...
  Int64 Cents = 0;        // with Amounts: a numeric(15,2) amount in hundredths
  bool AmountNull = false;
  Variant NameValue() const { return NameNull ? Variant::Null() : Variant(Name); }
  // The name as a fetch gives it: a text of its own, sharing no characters with this row's.
  Variant OwnNameValue() const { return NameNull ? Variant::Null() : Variant(String(Name.constData(), Name.size())); }
  Variant AmountValue() const { return AmountNull ? Variant::Null() : Variant(Currency::FromRaw(Cents * 100)); }
  Variant NumValue() const { return NumNull ? Variant::Null() : Variant(Num); }
  Variant DayValue() const { return DayNull ? Variant::Null() : Variant(TDateTime(Day)); }
};

// The shop's rows, drawn from one seeded generator: a surname (male or female form), initials and a number,
// mostly in their own case, 10% all in lower and 5% all in upper case; NameNullPercent% Null (3),
// NameEmptyPercent% empty (2). Numbers below NumModulus, NumNullPercent% Null; with Days, a date of about eight
// years, 5% Null; with Amounts, an id (1, 2 ...) and a numeric(15,2) amount below a million, 2% Null. With Marks
// the number is written as the shop's documents write it: "№ 1234" (half the names), "ЗВП №1234" (a fifth),
// "ST3-1234" (a Latin grade, a sixth) or bare.
struct TShopRowsKind {
  unsigned Seed;
  Integer NumModulus;
  unsigned NumNullPercent;
  bool Days;
  unsigned NameNullPercent = 3, NameEmptyPercent = 2;
  bool Amounts = false;
  bool Marks = false;
};
inline std::vector<TShopRow> MakeShopRows(const TShopRowsKind& Kind) {
  static const char16_t* Surnames[] = {
      u"Петров",   u"Иванов",   u"Сидоров",   u"Кузнецов", u"Смирнов",  u"Попов",     u"Васильев", u"Соколов",
      u"Михайлов", u"Новиков",  u"Фёдоров",   u"Морозов",  u"Волков",   u"Алексеев",  u"Лебедев",  u"Семёнов",
      u"Егоров",   u"Павлов",   u"Козлов",    u"Степанов", u"Николаев", u"Орлов",     u"Андреев",  u"Макаров",
      u"Никитин",  u"Захаров",  u"Зайцев",    u"Соловьёв", u"Борисов",  u"Яковлев",   u"Григорьев", u"Романов",
      u"Воробьёв", u"Сергеев",  u"Кузьмин",   u"Фролов",   u"Александров", u"Дмитриев", u"Королёв", u"Гусев",
      u"Киселёв",  u"Ильин",    u"Максимов",  u"Поляков",  u"Сорокин",  u"Виноградов", u"Ковалёв", u"Белов",
      u"Медведев", u"Антонов",  u"Тарасов",   u"Жуков",    u"Баранов",  u"Филиппов",  u"Комаров",  u"Давыдов",
      u"Беляев",   u"Герасимов", u"Богданов", u"Осипов",   u"Сидорин",  u"Матвеев",   u"Титов",    u"Марков",
      u"Миронов",  u"Крылов",   u"Куликов",   u"Карпов",   u"Власов",   u"Мельников", u"Денисов",  u"Гаврилов",
      u"Тихонов",  u"Казаков",  u"Афанасьев", u"Данилов",  u"Савельев", u"Тимофеев",  u"Фомин",    u"Чернов"};
  static const char16_t Initials[] = u"АБВГДЕЖЗИКЛМНОПРСТУФХЧШЭЮЯ";
  const unsigned NSurnames = unsigned(std::size(Surnames)), NInitials = unsigned(std::size(Initials)) - 1;
  std::mt19937 Rng(Kind.Seed);
  const int Env = qEnvironmentVariableIntValue("KEZ_BENCH_ROWS");
  const Integer N = Env > 0 ? Integer(Env) : 1000000;
  std::vector<TShopRow> V(static_cast<size_t>(N));
  Integer Id = 0;
  for (TShopRow& Row : V) {
    const unsigned Case = Rng() % 100;
    if (Case < Kind.NameNullPercent) {
      Row.NameNull = true;
    } else if (Case >= Kind.NameNullPercent + Kind.NameEmptyPercent) {
      String S = QString::fromUtf16(Surnames[Rng() % NSurnames]);
      if (Rng() % 2) S += u'а';
      S += u' ';
      S += QChar(Initials[Rng() % NInitials]);
      S += u'.';
      S += QChar(Initials[Rng() % NInitials]);
      S += u'.';
      S += u' ';
      if (Kind.Marks) {
        const unsigned Mark = Rng() % 30;
        S += Mark < 15 ? u"№ " : Mark < 21 ? u"ЗВП №" : Mark < 26 ? u"ST3-" : u"";
      }
      S += QString::number(1 + Rng() % 9999);
      if (Case < 15)
        S = S.toLower();
      else if (Case < 20)
        S = S.toUpper();
      Row.Name = S;
    }
    Row.NumNull = Rng() % 100 < Kind.NumNullPercent;
    if (!Row.NumNull) Row.Num = Integer(Rng() % unsigned(Kind.NumModulus));
    if (Kind.Days) {
      Row.DayNull = Rng() % 100 < 5;
      if (!Row.DayNull) Row.Day = 45000.0 + double(Rng() % 3000);
    }
    if (Kind.Amounts) {
      Row.Id = ++Id;
      Row.AmountNull = Rng() % 100 < 2;
      if (!Row.AmountNull) Row.Cents = Int64(Rng() % 100000000u);
    }
  }
  return V;
}

// The rows a user meets in the memory table: 1,000,000 (KEZ_BENCH_ROWS) of an id, a name (mostly distinct,
// mixed case, 2% Null, 1% empty), an integer "num" below NumModulus (3% Null), a date and a numeric(15,2)
// amount, as a fetch from the database gives them (each text a copy of its own). With Marks, the names carry the
// numbers as the shop's documents write them ("Петров А.В. № 1234", "ФЁДОРОВА Е.Н. ЗВП №77", "... ST3-12").
inline std::vector<TShopRow> MakeScenarioRows(unsigned Seed, Integer NumModulus, bool Marks = false) {
  return MakeShopRows({Seed, NumModulus, 3, true, 2, 1, true, Marks});
}

// The scenario's fields: "id" (integer), "name" (wide string), "num" (integer), "day" (date), "amount" (BCD, 15,2).
inline void AddScenarioFields(TMemTableEh* T) {
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 60);
  T->FieldDefs()->Add("num", ftInteger);
  T->FieldDefs()->Add("day", ftDate);
  T->FieldDefs()->Add("amount", ftBCD, 2);
}

// A memory table of those rows: "id" (integer), "name" (wide string), "num" (integer), "day" (date), "amount"
// (BCD, 15,2), loaded as a fetch loads them; texts compared without case. With KEZ_BENCH_FILL_OPEN set the
// records are added to the open table, as rows fetched while it shows them are.
struct TScenarioTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  explicit TScenarioTable(const std::vector<TShopRow>& Rows) {
    AddScenarioFields(T);
    T->CreateDataSet();
    const bool FillOpen = !qEnvironmentVariableIsEmpty("KEZ_BENCH_FILL_OPEN");
    if (FillOpen) T->SetOptions({mtoTextFieldsCaseInsensitive});
    else T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      TRecValuesEh& D = M->Data();
      D[0] = Variant(R.Id);
      D[1] = R.OwnNameValue();
      D[2] = R.NumValue();
      D[3] = R.DayValue();
      D[4] = R.AmountValue();
      RL->FetchRecord(M);
    }
    if (FillOpen) {
      T->First();
      return;
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  }
};

// The same rows in an SQLite table t (id integer, name text, num integer, day real, amount integer: hundredths)
// of Db, in one transaction.
inline void InsertScenarioRows(sqlite3* Db, const std::vector<TShopRow>& Rows) {
  sqlite3_exec(Db, "create table t (id integer, name text, num integer, day real, amount integer)", nullptr, nullptr,
               nullptr);
  sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* Ins = nullptr;
  sqlite3_prepare_v2(Db, "insert into t values (?, ?, ?, ?, ?)", -1, &Ins, nullptr);
  for (const TShopRow& R : Rows) {
    sqlite3_bind_int(Ins, 1, R.Id);
    const QByteArray U = R.NameNull ? QByteArray() : R.Name.toUtf8();
    if (R.NameNull)
      sqlite3_bind_null(Ins, 2);
    else
      sqlite3_bind_text(Ins, 2, U.constData(), int(U.size()), SQLITE_TRANSIENT);
    if (R.NumNull)
      sqlite3_bind_null(Ins, 3);
    else
      sqlite3_bind_int(Ins, 3, R.Num);
    if (R.DayNull)
      sqlite3_bind_null(Ins, 4);
    else
      sqlite3_bind_double(Ins, 4, R.Day);
    if (R.AmountNull)
      sqlite3_bind_null(Ins, 5);
    else
      sqlite3_bind_int64(Ins, 5, R.Cents);
    sqlite3_step(Ins);
    sqlite3_reset(Ins);
  }
  sqlite3_finalize(Ins);
  sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
}

// A memory table of the shop's rows: "name" (wide string), NumField (integer) and, with Days, "day" (date);
// texts compared without case.
struct TShopRowsTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  TShopRowsTable(const std::vector<TShopRow>& Rows, const char* NumField, bool Days) {
    T->FieldDefs()->Add("name", ftWideString, 60);
    T->FieldDefs()->Add(NumField, ftInteger);
    if (Days) T->FieldDefs()->Add("day", ftDate);
    T->CreateDataSet();
    T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      M->Data()[0] = R.NameValue();
      M->Data()[1] = R.NumValue();
      if (Days) M->Data()[2] = R.DayValue();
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

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKb(const char* Key) {
  FILE* F = std::fopen("/proc/self/status", "r");
  if (!F) return -1;
  char Line[256];
  long Kb = -1;
  const size_t L = std::strlen(Key);
  while (std::fgets(Line, sizeof Line, F))
    if (std::strncmp(Line, Key, L) == 0 && Line[L] == ':') Kb = std::atol(Line + L + 1);
  std::fclose(F);
  return Kb;
}

// The rows in an SQLite table t (name text, qty integer) of Db, in one transaction.
inline void InsertShopRows(sqlite3* Db, const std::vector<TShopRow>& Rows) {
  sqlite3_exec(Db, "create table t (name text, qty integer)", nullptr, nullptr, nullptr);
  sqlite3_exec(Db, "begin", nullptr, nullptr, nullptr);
  sqlite3_stmt* Ins = nullptr;
  sqlite3_prepare_v2(Db, "insert into t values (?, ?)", -1, &Ins, nullptr);
  for (const TShopRow& R : Rows) {
    const QByteArray U = R.NameNull ? QByteArray() : R.Name.toUtf8();
    if (R.NameNull)
      sqlite3_bind_null(Ins, 1);
    else
      sqlite3_bind_text(Ins, 1, U.constData(), int(U.size()), SQLITE_TRANSIENT);
    if (R.NumNull)
      sqlite3_bind_null(Ins, 2);
    else
      sqlite3_bind_int(Ins, 2, R.Num);
    sqlite3_step(Ins);
    sqlite3_reset(Ins);
  }
  sqlite3_finalize(Ins);
  sqlite3_exec(Db, "commit", nullptr, nullptr, nullptr);
}
