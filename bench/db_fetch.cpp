// Fetching 100,000 rows of a few typed columns through the ODBC layer, and opening and walking them through
// TADOQuery (fetch, conversion into the client cursor, navigation with a field read per row), against psql
// reading the same rows.
// Run under scripts/with-test-db.sh (reads KEZ_TEST_PGHOST and the test login from the environment).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"

namespace {
const char* const kQuery =
    "select i, 'row text ' || i as t, (i * 1.25)::numeric(12,2) as n, date '2020-01-01' + i % 1000 as d "
    "from generate_series(1, 100000) i";

QString Env(const char* Name, const char* Default = "") {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

// The application's connection string (driver options included) for the test login.
QString ConnectionString() {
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

TOdbcConnection* Connection(benchmark::State& State) {
  static std::unique_ptr<TOdbcConnection> conn;
  if (Env("KEZ_TEST_PGHOST").isEmpty()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return nullptr;
  }
  if (!conn) {
    conn = std::make_unique<TOdbcConnection>();
    conn->Open(ConnectionString());
  }
  return conn.get();
}

void Fetch(benchmark::State& State, bool Block) {
  TOdbcConnection* conn = Connection(State);
  if (!conn) return;
  Int64 rows = 0;
  for (auto _ : State) {
    TOdbcStatement st(*conn);
    st.BlockFetch = Block;
    st.ExecDirect(kQuery);
    TOdbcResultSet rs = st.FetchAll();
    rows = rs.RowCount();
    benchmark::DoNotOptimize(rs.TextAt(rows - 1, 1).size());
  }
  State.counters["rows"] = double(rows);
  State.counters["rows/s"] = benchmark::Counter(double(rows) * double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_OdbcFetchBlock(benchmark::State& State) { Fetch(State, true); }
void BM_OdbcFetchRowByRow(benchmark::State& State) { Fetch(State, false); }

TADOConnection* AdoConnection(benchmark::State& State) {
  static std::unique_ptr<TADOConnection> conn;
  if (Env("KEZ_TEST_PGHOST").isEmpty()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return nullptr;
  }
  if (!conn) {
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetConnectionString(ConnectionString());
    conn->Open();
  }
  return conn.get();
}

void BM_ADOQueryOpenAndWalk(benchmark::State& State) {
  TADOConnection* conn = AdoConnection(State);
  if (!conn) return;
  TADOQuery q(nullptr);
  q.SetConnection(conn);
  q.SQL()->SetText(QString::fromUtf8(kQuery));
  Int64 rows = 0;
  for (auto _ : State) {
    q.Open();
    TField* t = q.FieldByName("t");
    rows = 0;
    Int64 len = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      len += t->AsString().size();
      ++rows;
    }
    benchmark::DoNotOptimize(len);
    q.Close();
  }
  State.counters["rows"] = double(rows);
  State.counters["rows/s"] = benchmark::Counter(double(rows) * double(State.iterations()), benchmark::Counter::kIsRate);
}

// The same rows read and formatted by psql, as a yardstick (process start included).
void BM_PsqlSameQuery(benchmark::State& State) {
  if (Env("KEZ_TEST_PGHOST").isEmpty()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return;
  }
  qputenv("PGPASSWORD", Env("KEZ_TEST_PGPASSWORD").toUtf8());
  const std::string cmd = QStringLiteral("psql -X -q -h '%1' -p 5432 -U '%2' -d '%3' -c \"%4\" -o /dev/null")
                              .arg(Env("KEZ_TEST_PGHOST"), Env("KEZ_TEST_PGUSER", "kez_tester"),
                                   Env("KEZ_TEST_PGDB", "kez_test"), QString::fromUtf8(kQuery))
                              .toStdString();
  for (auto _ : State) {
    if (std::system(cmd.c_str()) != 0) {
      State.SkipWithError("psql failed");
      break;
    }
  }
}
}  // namespace

BENCHMARK(BM_OdbcFetchBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OdbcFetchRowByRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ADOQueryOpenAndWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsqlSameQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
