// Reserving a request line's material when that material has 10, 1,000 or 100,000 earlier reserves: the server's
// reserve (stk_stocks.reserve_app_spec, one call through TADOCommand, as the request window makes it) must cost
// the same whatever the history, since it reads the material's free rest each time. Each iteration reserves the
// same new line in a transaction that is rolled back, so the history stays as made.
//   BM_Reserve/<earlier reserves>
// The ratio at the end compares the largest history with the smallest (flat within 2x).
// Run under scripts/with-test-db.sh; a database of its own is made and dropped.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <map>

#include "bench/BenchRatio.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"

namespace {

const QString Db = QStringLiteral("kez_bench_reserve");

QString Env(const char* Name, const char* Default = "") {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

QString Psql(const QString& Database, const QString& Statement, bool* Ok = nullptr) {
  QProcess p;
  p.start(QStringLiteral("psql"), {"-X", "-h", Env("KEZ_TEST_PGHOST"), "-p", "5432", "-U", "postgres", "-d", Database,
                                   "-v", "ON_ERROR_STOP=1", "-qAt", "-c", Statement});
  p.waitForFinished(1800000);
  const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok) std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
  if (Ok) *Ok = ok;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The checkout: KEZ_SOURCE_DIR, or the folder above the build folder this program is in (build/bench/...).
QString SourceDir() {
  const QString env = Env("KEZ_SOURCE_DIR");
  if (!env.isEmpty()) return env;
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -4);
}

bool Loaded() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  if (Env("KEZ_TEST_PGHOST").isEmpty()) return false;
  Psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db));
  QProcess load;
  load.start(QStringLiteral("bash"), {SourceDir() + QStringLiteral("/scripts/load-db.sh"), Env("KEZ_TEST_PGHOST"), Db});
  load.waitForFinished(600000);
  ready = load.exitCode() == 0 ? 1 : 0;
  return ready == 1;
}

// A material of its own with Earlier reserves of request lines, plenty in stock, and one line not yet reserved;
// that line's id.
int LineToReserve(int Earlier) {
  static std::map<int, int> lines;
  if (const auto it = lines.find(Earlier); it != lines.end()) return it->second;
  bool ok = false;
  const QString line = Psql(
      Db,
      QStringLiteral(
          "BEGIN;"
          "INSERT INTO cmn_inventory_items.inventory_items (id, marka, massa, id_type, id_msm) VALUES "
          "  (%1, 'Лист для резерва %2', 0, 0, 2), (%1 + 1, 'Изделие для резерва %2', 1.5, 1, 1);"
          "INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) VALUES ('ТП %2', %1 + 1, %1);"
          "INSERT INTO stk_stocks.stock (id_stock, id_ii, count) VALUES (8, %1, 1e12);"
          "INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) "
          "  SELECT 5, 18, DATE '2026-12-28', DATE '2026-12-30' FROM generate_series(0, %2);"
          "CREATE TEMP TABLE docs AS SELECT id, row_number() OVER (ORDER BY id) AS n "
          "  FROM (SELECT id FROM mnf_app.app_doc ORDER BY id DESC LIMIT %2 + 1) d;"
          "INSERT INTO mnf_app.app_spec (id_app_doc, id_ii, cnt, accept) SELECT id, %1 + 1, 2, n > 1 FROM docs;"
          "INSERT INTO stk_stocks.spec_out (id_gds, cnt_gds, id_app_doc, id_app_spec) "
          "  SELECT %1, 3, a.id_app_doc, a.id FROM mnf_app.app_spec a WHERE a.id_ii = %1 + 1 AND a.accept;"
          "COMMIT; ANALYZE;"
          "SELECT a.id FROM mnf_app.app_spec a WHERE a.id_ii = %1 + 1 AND NOT a.accept;")
          .arg(1000000 + 2 * lines.size())
          .arg(Earlier),
      &ok);
  lines[Earlier] = ok ? line.toInt() : 0;
  return lines[Earlier];
}

TADOConnection* Connection() {
  static std::unique_ptr<TADOConnection> conn;
  if (!conn) {
    TOdbcConnectionString cs = TOdbcConnectionString::Parse(
        "DRIVER={PostgreSQL UNICODE};PORT=5432;SSLmode=allow;ReadOnly=0;Protocol=7.4;UseServerSidePrepare=1;"
        "TextAsLongVarchar=1;BoolsAsChar=1;ByteaAsLongVarBinary=1");
    cs.SetValue("SERVER", Env("KEZ_TEST_PGHOST"));
    cs.SetValue("DATABASE", Db);
    cs.SetValue("UID", QStringLiteral("ivanov"));
    cs.SetValue("PWD", QStringLiteral("ivanov-demo"));
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetConnectionString(cs.Text());
    conn->Open();
  }
  return conn.get();
}

void BM_Reserve(benchmark::State& State) {
  if (!Loaded()) {
    State.SkipWithError("no test cluster: run under scripts/with-test-db.sh");
    return;
  }
  const int line = LineToReserve(int(State.range(0)));
  if (line == 0) {
    State.SkipWithError("the history could not be made");
    return;
  }
  TADOConnection* conn = Connection();
  TADOCommand cmd(nullptr);
  cmd.SetConnection(conn);
  cmd.SetCommandText(QStringLiteral("SELECT stk_stocks.reserve_app_spec(%1)").arg(line));
  for (auto _ : State) {
    conn->BeginTrans();
    cmd.Execute();
    conn->RollbackTrans();
  }
}
BENCHMARK(BM_Reserve)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double few = reporter.Time("BM_Reserve/10"), some = reporter.Time("BM_Reserve/1000"),
               many = reporter.Time("BM_Reserve/100000");
  if (few > 0 && many > 0)
    std::printf(
        "A reserve after 100,000 earlier reserves of its material: %.2f x one after 10 (%.2f / %.2f ms); "
        "after 1,000: %.2f x\n",
        many / few, many, few, some / few);
  if (Loaded()) Psql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db));
  benchmark::Shutdown();
  return 0;
}
