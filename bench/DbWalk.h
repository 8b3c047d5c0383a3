// What bench_db_fetch and its child program bench_db_walk share: the table and its query, the connection string
// of the test login and the walk over every field of every record.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/ado/ADODB.h"
#include "framework/ado/ConnectionString.h"
#include "framework/ado/OdbcDriver.h"

namespace dbwalk {
// The rows walked: a table of the shop's kind, as a user's list reads it: an integer key, a mostly distinct
// mixed-case Russian name (2 % Null, 1 % empty), an integer (3 % Null), a date and a numeric(15,2) amount; made
// once by LoadTable.
inline std::string Query(long long Rows) {
  return "select id, s_name, num, d_date, amount from bench_walk.walk_rows where id <= " + std::to_string(Rows) +
         " order by id";
}
constexpr int QueryColumns = 5;

// The statements that make the table with Rows rows: names like "Петров А.В. 12", every seventh in lower case,
// every thirteenth in upper case, every fiftieth Null and every hundredth empty; every 33rd integer Null.
inline std::vector<std::string> TableStatements(long long Rows) {
  return {
      "create schema if not exists bench_walk",
      "drop table if exists bench_walk.walk_rows",
      "create table bench_walk.walk_rows (id integer primary key, s_name varchar(254), num integer, d_date date not "
      "null, amount numeric(15,2) not null)",
      "insert into bench_walk.walk_rows select i, case when i % 50 = 7 then null when i % 100 = 11 then '' when i % "
      "7 = 0 then lower(n) when i % 13 = 0 then upper(n) else n end, case when i % 33 = 5 then null else (i::bigint * 7919) "
      "% 100000 end, date '2019-01-01' + (i * 37) % 3000, ((i::bigint * 1234567) % 100000000000) / 100.0 from "
      "(select i, (array['Петров', 'Иванова', 'Сидоренко', 'Кузнецов', 'Смирнова', 'Попов', 'Васильева', "
      "'Соколов', 'Михайлова', 'Новиков', 'Фёдорова', 'Морозов', 'Волкова', 'Алексеев', 'Лебедева', 'Семёнов', "
      "'Егорова', 'Павлов', 'Козлова', 'Степанов', 'Николаева', 'Орлов', 'Андреева', 'Макаров', 'Никитина', "
      "'Захаров', 'Зайцева', 'Соловьёв', 'Борисова', 'Яковлев'])[1 + i % 30] || ' ' || "
      "substr('АБВГДЕЖЗИКЛМНОПРСТУФХЭЮЯ', 1 + (i / 30) % 24, 1) || '.' || substr('АБВГДЕЖЗИКЛМНОПРСТУФХЭЮЯ', 1 + "
      "(i / 720) % 24, 1) || '. ' || (i / 17280 + 1) as n from generate_series(1, " +
          std::to_string(Rows) + ") i) g",
      "analyze bench_walk.walk_rows"};
}

inline QString Env(const char* Name, const char* Default = "") {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

// The application's connection string (driver options included) for the test login.
inline QString ConnectionString() {
  TOdbcConnectionString cs = TOdbcConnectionString::Parse(
      "DRIVER={PostgreSQL UNICODE};PORT=5432;SSLmode=allow;ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;"
      "RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
      "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
      "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;"
      "UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1");
  cs.SetValue("SERVER", Env("KEZ_TEST_PGHOST"));
  cs.SetValue("DATABASE", Env("KEZ_TEST_PGDB", "kez_test"));
  cs.SetValue("UID", Env("KEZ_TEST_PGUSER", "kez_tester"));
  cs.SetValue("PWD", Env("KEZ_TEST_PGPASSWORD"));
  return cs.Text();
}

// Makes the table with at least Rows rows unless it has them already (the connection's login must be able to
// create a schema).
inline void LoadTable(long long Rows) {
  TOdbcConnection conn;
  conn.Open(ConnectionString());
  try {
    const TOdbcResultSet Have = conn.Query("select count(*) from bench_walk.walk_rows");
    if (Have.RowCount() == 1 && Have.Int64At(0, 0) >= Rows) return;
  } catch (const EOdbcError&) {
  }
  for (const std::string& S : TableStatements(Rows)) conn.Execute(QString::fromStdString(S));
}

// With Phases, each step's wall time goes to stderr (bench_db_walk --phases).
inline bool Phases = false;
inline void Phase(const char* Step) {
  using TClock = std::chrono::steady_clock;
  static TClock::time_point Last = TClock::now();
  const TClock::time_point Now = TClock::now();
  if (Phases) std::fprintf(stderr, "%-8s %7.1f ms\n", Step, std::chrono::duration<double, std::milli>(Now - Last).count());
  Last = Now;
}

// Opens the query and reads every field of every record as text, as a list shows it; the number of records.
inline long long OpenAndWalk(TADOQuery& Q) {
  Phase("start");
  Q.Open();
  Phase("open");
  const std::vector<TField*> Fields = Q.Fields()->List();
  long long Records = 0;
  size_t Chars = 0;
  for (Q.First(); !Q.Eof(); Q.Next()) {
    for (TField* F : Fields) Chars += size_t(F->AsString().size());
    ++Records;
  }
  Phase("walk");
  Q.Close();
  Phase("close");
  return Chars > 0 ? Records : -1;
}

// What a process does with the rows: everything a list does (open the query, read every field of every record,
// as strings), only open the query (fetch and store), or only fetch through the ODBC layer into a
// sink that keeps nothing.
enum class TWalkKind { Walk, OpenOnly, FetchOnly };

// Counts the cells handed over and keeps none of them.
class TCountingSink : public TOdbcRowSink {
 public:
  long long Values = 0, Rows = 0;
  void PushNull(Integer) override {}
  void PushFixed(Integer, Int64) override { ++Values; }
  void PushData(Integer, const void*, size_t, Integer) override { ++Values; }
  void EndRow() override { ++Rows; }
};

// A process's whole walk over Rows rows: 0 when every value was read, 1 for a wrong count, 2 for an error. A
// cluster without the table (a program that only wants a connection, such as bench_startup's) gets it made
// first, with the rows asked for.
inline int Walk(long long Rows, TWalkKind Kind = TWalkKind::Walk, bool Retried = false) {
  try {
    if (Kind == TWalkKind::FetchOnly) {
      TOdbcConnection conn;
      conn.Open(ConnectionString());
      Phase("connect");
      TOdbcStatement st(conn);
      st.ExecDirect(QString::fromStdString(Query(Rows)));
      Phase("execute");
      TCountingSink sink;
      st.FetchInto(sink);
      Phase("fetch");
      return sink.Rows == Rows ? 0 : 1;
    }
    Phase("init");
    TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(ConnectionString());
    conn.Open();
    Phase("connect");
    TADOQuery q(nullptr);
    q.SetConnection(&conn);
    q.SQL()->SetText(QString::fromStdString(Query(Rows)));
    if (Kind == TWalkKind::OpenOnly) {
      q.Open();
      return q.RecordCount() == Rows ? 0 : 1;
    }
    return OpenAndWalk(q) == Rows ? 0 : 1;
  } catch (const Exception& E) {
    if (!Retried) {
      try {
        LoadTable(Rows);
        return Walk(Rows, Kind, true);
      } catch (const Exception&) {
      }
    }
    std::fprintf(stderr, "%s\n", E.Message().toUtf8().constData());
    return 2;
  }
}
}  // namespace dbwalk
