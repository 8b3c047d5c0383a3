// Rebuilding the time sheet of a month of 200 workers x 3 shifts (600 rows, about 8,400 shift records) from the
// shift records:
//   BM_RebuildCommand    the application's rebuild: one call of accounts_dep.h_tabel_rebuild through TADOCommand
//   BM_InsertSelectAdo   the same rows by a plain DELETE and one INSERT ... SELECT ... GROUP BY through TADOCommand
//   BM_PerDayLoop        the day-by-day way (a count, then an UPDATE or INSERT per worker, shift and day) through
//                        TADOCommand and TADOQuery, for scale
//   BM_PsqlRebuild / BM_PsqlInsertSelect   the rebuild call and the plain statements, each a whole psql process
// The ratios at the end compare like with like: rebuild against INSERT ... SELECT through the same client.
// Run under scripts/with-test-db.sh; a database of its own is made and dropped.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "bench/BenchRatio.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"

namespace {

// Measures several ways of filling one month's rows of accounts_dep.h_tabel from
// accounts_dep.smena, in a scratch database. The first benchmark to run has Prepare load that
// database and generate the records; later ones reuse its stored answer. Statements then go either
// through Execute, on one shared connection, or through Psql, which starts a process for each
// call. Each way replaces the month's rows, so the order of the benchmarks does not change what
// they work on. main prints the ratios from the reporter's times and drops the database at the
// end.
constexpr int Month = 2, Year = 2022;
const QString Db = QStringLiteral("kez_bench_timesheet");

// A variable that is set but empty counts as unset and gives the default.
QString Env(const char* Name, const char* Default = "") {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

bool Psql(const QString& Database, const QString& Statement, const QString& User = QStringLiteral("postgres")) {
  QProcess p;
  // -X keeps a user's psqlrc from changing the run, and ON_ERROR_STOP makes a failed statement
  // show in the exit code. The wait blocks for up to ten minutes and needs no event loop, as main
  // makes no application object.
  p.start(QStringLiteral("psql"), {"-X", "-h", Env("KEZ_TEST_PGHOST"), "-p", "5432", "-U", User, "-d", Database, "-v",
                                   "ON_ERROR_STOP=1", "-qAt", "-c", Statement});
  p.waitForFinished(600000);
  if (p.exitCode() != 0) std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
  // The exit code means something only after a normal exit, so a crashed psql has to be ruled out
  // as well.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Builds one statement text that fills a whole row per shift and worker, with a filtered sum for
// each day column. For day 5 the loop adds ", d5" to the columns and the sum over day 5 to the
// values; both lists start with a comma because they follow the year. The two must stay in the
// same order. All 31 columns are named, so in February d29 to d31 get 0 from coalesce.
QString InsertSelect() {
  QString days, sums;
  for (int d = 1; d <= 31; ++d) {
    days += QStringLiteral(", d%1").arg(d);
    sums += QStringLiteral(", coalesce(sum(time) FILTER (WHERE extract(day FROM data) = %1), 0)").arg(d);
  }
  // The date range is always 31 days, which for February 2022 runs on to 3 March; the month test
  // then drops those extra days. The last arg call puts in both lists at once, so neither is
  // searched for markers of the other.
  return QStringLiteral(
             "BEGIN; DELETE FROM accounts_dep.h_tabel WHERE month = %1 AND year = %2; "
             "INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year%3) SELECT smena, w_id, %1, %2%4 "
             "FROM accounts_dep.smena WHERE data >= make_date(%2, %1, 1) AND data < make_date(%2, %1, 1) + 31 "
             "AND extract(month FROM data) = %1 GROUP BY smena, w_id; COMMIT;")
      .arg(Month)
      .arg(Year)
      .arg(days, sums);
}
QString RebuildCall() { return QStringLiteral("select accounts_dep.h_tabel_rebuild(%1, %2)").arg(Month).arg(Year); }

// The checkout: KEZ_SOURCE_DIR, or the folder above the build folder this program is in (build/bench/...).
QString SourceDir() {
  const QString env = Env("KEZ_SOURCE_DIR");
  if (!env.isEmpty()) return env;
  // Drops the last three parts of the path: /src/build/bench/prog gives /src. The link in /proc
  // has to be resolved first, or the parts would be those of /proc/self/exe.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -4);
}

// ready is -1 before the first try, 0 after a failure and 1 on success. It is set to 0 before the
// work starts, so an early return is remembered and a slow, failed load is not tried again by the
// next benchmark.
bool Prepare() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  if (Env("KEZ_TEST_PGHOST").isEmpty()) return false;
  // Clears what an interrupted run may have left; FORCE ends sessions still open on it.
  Psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db));
  QProcess load;
  load.start(QStringLiteral("bash"), {SourceDir() + QStringLiteral("/scripts/load-db.sh"), Env("KEZ_TEST_PGHOST"), Db});
  load.waitForFinished(600000);
  if (load.exitCode() != 0) return false;
  // 200 workers; each works every weekday of the month, in a shift that turns over with the day, with one or
  // two records a day: 600 (shift, worker) rows.
  const bool ok = Psql(Db, QStringLiteral(
      "INSERT INTO cmn_contractor.person (id, s_caption, s_second_name, s_first_name, s_third_name, b_employee) "
      "SELECT 100000 + w, 'Работник ' || w, 'Работник', 'И', 'О', true FROM generate_series(1, 200) w; "
      "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time) "
      "SELECT d, (w + extract(day FROM d)::int) % 3 + 1, 100000 + w, "
      "  (SELECT min(id) FROM cmn_inventory_items.inventory_items), (SELECT min(id) FROM mnf_operation.operation), "
      "  CASE WHEN k = 1 THEN 6 ELSE 2 END "
      "FROM generate_series(make_date(%1, %2, 1), make_date(%1, %2, 1) + interval '1 month' - interval '1 day', "
      "  interval '1 day') d, generate_series(1, 200) w, generate_series(1, 2) k "
      "WHERE extract(isodow FROM d) < 6 AND (k = 1 OR w % 2 = 0); ANALYZE accounts_dep.smena;")
                                      .arg(Year)
                                      .arg(Month));
  // The inserts and the ANALYZE went to psql as one command string, which the server runs as a
  // single transaction, so a failure leaves no half-filled tables.
  ready = ok ? 1 : 0;
  return ok;
}

// Opened on first use and kept until the program ends, so the cost of connecting falls on the
// first Execute only. Call it after Prepare has succeeded, since the database must exist by then.
TADOConnection* Connection() {
  static std::unique_ptr<TADOConnection> conn;
  if (!conn) {
    TOdbcConnectionString cs = TOdbcConnectionString::Parse(
        "DRIVER={PostgreSQL UNICODE};PORT=5432;SSLmode=allow;ReadOnly=0;Protocol=7.4;UseServerSidePrepare=1;"
        "TextAsLongVarchar=1;BoolsAsChar=1;ByteaAsLongVarBinary=1");
    cs.SetValue("SERVER", Env("KEZ_TEST_PGHOST"));
    cs.SetValue("DATABASE", Db);
    cs.SetValue("UID", QStringLiteral("sys"));
    cs.SetValue("PWD", QStringLiteral("sys-demo"));
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetConnectionString(cs.Text());
    conn->Open();
  }
  return conn.get();
}

void Execute(const QString& Sql) {
  TADOCommand cmd(nullptr);
  cmd.SetConnection(Connection());
  cmd.SetCommandText(Sql);
  cmd.Execute();
}

// A macro because its return has to leave the benchmark itself; it works only in a void function
// whose parameter is called State.
#define REQUIRE_DB()                                                              \
  if (!Prepare()) {                                                               \
    State.SkipWithError("no test cluster: run under scripts/with-test-db.sh");    \
    return;                                                                       \
  }

void BM_RebuildCommand(benchmark::State& State) {
  REQUIRE_DB();
  for (auto _ : State) Execute(RebuildCall());
}

void BM_InsertSelectAdo(benchmark::State& State) {
  REQUIRE_DB();
  // Built before the loop, so that putting the long text together is not timed.
  const QString sql = InsertSelect();
  for (auto _ : State) Execute(sql);
}

void BM_PerDayLoop(benchmark::State& State) {
  REQUIRE_DB();
  // The length of February 2022; it has to change along with Month and Year.
  const int days = 28;
  for (auto _ : State) {
    // Starting from no rows makes the first record of each worker and shift an insert. Worker 1
    // has shift 3 on day 1, (1 + 1) % 3 + 1, then shifts 1 and 2, so the generated records insert
    // on days 1 to 3 and update from day 4 on.
    Execute(QStringLiteral("delete from accounts_dep.h_tabel where month=%1 and year=%2").arg(Month).arg(Year));
    TADOQuery dt(nullptr), control(nullptr);
    dt.SetConnection(Connection());
    control.SetConnection(Connection());
    for (int i = 1; i <= days; ++i) {
      dt.SQL()->SetText(QStringLiteral("select smena, w_id, sum(time) as tim from accounts_dep.smena where data='%1-%2-%3' "
                                       "group by smena, w_id")
                            .arg(Year)
                            .arg(Month)
                            .arg(i));
      // A weekend day has no generated records. On a weekday there is one row per worker, with tim
      // 8 for even workers (6 + 2) and 6 for odd ones.
      dt.Open();
      for (dt.First(); !dt.Eof(); dt.Next()) {
        const int s = dt.FieldByName(QStringLiteral("smena"))->AsInteger();
        const int w = dt.FieldByName(QStringLiteral("w_id"))->AsInteger();
        const long long t = dt.FieldByName(QStringLiteral("tim"))->AsLargeInt();
        control.SQL()->SetText(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel where w_id=%1 and "
                                              "smena=%2 and month=%3 and year=%4")
                                   .arg(w)
                                   .arg(s)
                                   .arg(Month)
                                   .arg(Year));
        control.Open();
        // A count without GROUP BY returns exactly one row, so no Eof test is needed; the value is
        // read before Close ends the result.
        const bool exists = control.FieldByName(QStringLiteral("cnt"))->AsInteger() != 0;
        control.Close();
        if (exists)
          Execute(QStringLiteral("update accounts_dep.h_tabel set d%1=%2 where w_id=%3 and smena=%4 and month=%5 and year=%6")
                      .arg(i)
                      .arg(t)
                      .arg(w)
                      .arg(s)
                      .arg(Month)
                      .arg(Year));
        else
          Execute(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) values(%2, %3, %4, %5, %6)")
                      .arg(i)
                      .arg(s)
                      .arg(w)
                      .arg(Month)
                      .arg(Year)
                      .arg(t));
      }
      // Closed before the next day's text is set on the same query.
      dt.Close();
    }
  }
}

void BM_PsqlRebuild(benchmark::State& State) {
  REQUIRE_DB();
  for (auto _ : State)
    if (!Psql(Db, RebuildCall())) State.SkipWithError("psql failed");
}

void BM_PsqlInsertSelect(benchmark::State& State) {
  REQUIRE_DB();
  const QString sql = InsertSelect();
  for (auto _ : State)
    if (!Psql(Db, sql)) State.SkipWithError("psql failed");
}

}  // namespace

// Real time, because the work is done in the server, and for psql in a child process, which this
// process's CPU time would leave out.
BENCHMARK(BM_RebuildCommand)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_InsertSelectAdo)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PsqlRebuild)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PsqlInsertSelect)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
// One pass is enough for scale: 20 weekdays of 200 workers already take 4,000 counts, each
// followed by an update or insert.
BENCHMARK(BM_PerDayLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double psqlRebuild = reporter.Time("BM_PsqlRebuild"), psqlPlain = reporter.Time("BM_PsqlInsertSelect");
  const double adoRebuild = reporter.Time("BM_RebuildCommand"), adoPlain = reporter.Time("BM_InsertSelectAdo");
  // Both plain times are divisors below, so nothing is printed unless both were measured.
  if (psqlPlain > 0 && adoPlain > 0)
    std::printf("Rebuild of 200 workers x 3 shifts: through psql %.2f x the INSERT ... SELECT (%.1f / %.1f ms); "
                "through TADOCommand %.2f x (%.1f / %.1f ms); the day-by-day loop %.0f x the rebuild\n",
                psqlRebuild / psqlPlain, psqlRebuild, psqlPlain, adoRebuild / adoPlain, adoRebuild,
                adoPlain, reporter.Time("BM_PerDayLoop") / adoRebuild);
  // The shared connection may still be open here, and without FORCE the server would refuse to
  // drop a database in use.
  if (Prepare()) Psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db));
  benchmark::Shutdown();
  return 0;
}
