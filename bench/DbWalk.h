// What bench_db_fetch and its child program bench_db_walk share: the query, the connection string of the test
// login and the walk over every field of every record.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/ado/ADODB.h"
#include "framework/ado/ConnectionString.h"
#include "framework/ado/OdbcDriver.h"

namespace dbwalk {
// Rows of a few typed columns: integer, text, numeric(12,2), date.
inline std::string Query(long long Rows) {
  return "select i, 'row text ' || i as t, (i * 1.25)::numeric(12,2) as n, date '2020-01-01' + i % 1000 as d "
         "from generate_series(1, " +
         std::to_string(Rows) + ") i";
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

// Opens the query and reads every field of every record; the number of non-null values read.
inline long long OpenAndWalk(TADOQuery& Q) {
  Q.Open();
  const std::vector<TField*> Fields = Q.Fields()->List();
  long long Values = 0;
  for (Q.First(); !Q.Eof(); Q.Next())
    for (TField* F : Fields) {
      const Variant V = F->Value();
      if (!V.IsNull()) ++Values;
    }
  Q.Close();
  return Values;
}

// What a process does with the rows: everything a list does (open the query, read every field of every record),
// only open the query (fetch and store), or only fetch through the ODBC layer into a sink that keeps nothing.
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

// A process's whole walk over Rows rows: 0 when every value was read, 1 for a wrong count, 2 for an error.
inline int Walk(long long Rows, TWalkKind Kind = TWalkKind::Walk) {
  try {
    if (Kind == TWalkKind::FetchOnly) {
      TOdbcConnection conn;
      conn.Open(ConnectionString());
      TOdbcStatement st(conn);
      st.ExecDirect(QString::fromStdString(Query(Rows)));
      TCountingSink sink;
      st.FetchInto(sink);
      return sink.Values == Rows * 4 ? 0 : 1;
    }
    TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(ConnectionString());
    conn.Open();
    TADOQuery q(nullptr);
    q.SetConnection(&conn);
    q.SQL()->SetText(QString::fromStdString(Query(Rows)));
    if (Kind == TWalkKind::OpenOnly) {
      q.Open();
      return q.RecordCount() == Rows ? 0 : 1;
    }
    return OpenAndWalk(q) == Rows * 4 ? 0 : 1;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().toUtf8().constData());
    return 2;
  }
}
}  // namespace dbwalk
