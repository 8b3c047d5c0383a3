// A crash of the server while several clients write, on a cluster made as scripts/pgcluster.sh makes the clusters
// people keep (./run.sh's, an administrator's): after the restart every commit the server acknowledged is there.
// The cluster is the test's own; the tests' shared cluster is a throwaway one and would lose them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "framework/ado/ConnectionString.h"
#include "framework/ado/OdbcDriver.h"
#include "tests/common/TestEnv.h"

namespace {

struct TRun {
  int Exit = -1;
  QString Out, Err;
};

TRun Command(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  p.waitForFinished(300000);
  TRun r;
  r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.Err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  return r;
}

// A cluster of the test's own under /tmp (a socket path has room for about 100 bytes), removed at the end.
class TOwnCluster {
 public:
  TOwnCluster() : FDir(QStringLiteral("/tmp/kez-crash-XXXXXX")) {
    // Run as root, the server runs as postgres, who must reach the folder.
    if (getuid() == 0) Command(QStringLiteral("chgrp"), {QStringLiteral("postgres"), FDir.path()});
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  }
  ~TOwnCluster() { Script({QStringLiteral("stop"), Data(), Sock()}); }
  QString Data() const { return FDir.filePath(QStringLiteral("data")); }
  QString Sock() const { return FDir.filePath(QStringLiteral("sock")); }
  TRun Script(const QStringList& Args) const {
    return Command(QStringLiteral("bash"),
                   QStringList{TestEnv::SourceDir() + QStringLiteral("/scripts/pgcluster.sh")} + Args);
  }
  TRun Psql(const QString& Database, const QString& Sql) const {
    return Command(QStringLiteral("psql"), {"-X", "-h", Sock(), "-p", "5432", "-U", "postgres", "-d", Database, "-v",
                                            "ON_ERROR_STOP=1", "-qAt", "-c", Sql});
  }
  // The server killed as a crash leaves it: no checkpoint, no flush of what it holds in memory.
  TRun Crash() const {
    const TRun bins =
        Command(QStringLiteral("bash"), {"-c", "ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1"});
    const QStringList pgCtl = {bins.Out + QStringLiteral("/pg_ctl"), "-D", Data(), "-m", "immediate", "-w", "stop"};
    if (getuid() == 0) return Command(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + pgCtl);
    return Command(pgCtl.first(), pgCtl.mid(1));
  }
  String ConnectionString(const QString& Database) const {
    TOdbcConnectionString cs = TOdbcConnectionString::Parse(
        TestEnv::ConnectionString(QStringLiteral("sys"), QStringLiteral("sys-demo"), Database));
    cs.SetValue(QStringLiteral("SERVER"), Sock());
    return cs.Text();
  }

 private:
  QTemporaryDir FDir;
};

TEST(ServerCrash, EveryAcknowledgedCommitOfSeveralClientsSurvivesACrashOfTheServer) {
  REQUIRE_TEST_DB();  // the tools and rights of the test run: psql, the server's programs
  TOwnCluster c;
  ASSERT_TRUE(QDir().exists(QFileInfo(c.Data()).path()));
  TRun r = c.Script({QStringLiteral("init"), c.Data(), c.Sock()});
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  // A cluster that an earlier version of the script made carries the unsafe settings; starting it puts that right.
  {
    QFile conf(c.Data() + QStringLiteral("/postgresql.conf"));
    ASSERT_TRUE(conf.open(QIODevice::Append));
    conf.write("fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n");
  }
  r = c.Script({QStringLiteral("start"), c.Data(), c.Sock()});
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  EXPECT_EQ(c.Psql(QStringLiteral("postgres"), QStringLiteral("SELECT current_setting('fsync') || ' ' || "
                                                              "current_setting('synchronous_commit') || ' ' || "
                                                              "current_setting('full_page_writes')"))
                .Out.toStdString(),
            "on on on");
  const QString db = QStringLiteral("kez_crash");
  r = Command(QStringLiteral("bash"), {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), c.Sock(), db});
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  const QString refs =
      c.Psql(db,
             QStringLiteral(
                 "INSERT INTO stk_stocks.stock_in (id_jur_pers, id_department) VALUES "
                 "((SELECT min(id) FROM cmn_contractor.jur_person), (SELECT min(id) FROM cmn_department.department)) "
                 "RETURNING id || ',' || (SELECT min(id) FROM cmn_inventory_items.inventory_items) || ',' || "
                 "(SELECT min(id) FROM cmn_msm.msm) || ',' || (SELECT min(id) FROM mnf_operation.operation) || ',' || "
                 "(SELECT min(id) FROM cmn_contractor.person WHERE b_employee)"))
          .Out;
  const QStringList ref = refs.split(u',');
  ASSERT_EQ(ref.size(), 5) << refs.toStdString();
  const QString order = ref[0], item = ref[1], unit = ref[2], operation = ref[3], worker = ref[4];

  // Several clients, each in its own connection, add shift records and receipt lines one commit at a time and
  // note every id the server acknowledged, until the server goes away under them.
  std::mutex m;
  std::set<qint64> shiftIds, lineIds;
  std::atomic<int> acknowledged{0}, running{0};
  std::vector<std::thread> clients;
  const String cs = c.ConnectionString(db);
  constexpr int Clients = 4;
  for (int k = 0; k < Clients; ++k) {
    ++running;
    clients.emplace_back([&, k] {
      try {
        TOdbcConnection conn;
        conn.Open(cs);
        for (int i = 0;; ++i) {
          const bool shift = (i + k) % 2 == 0;
          const TOdbcResultSet rs = conn.Query(
              shift ? QStringLiteral("INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time) "
                                     "VALUES (DATE '2026-11-02', 1, %1, %2, %3, 1, 1) RETURNING id")
                          .arg(worker, item, operation)
                    : QStringLiteral("INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price) "
                                     "VALUES (%1, %2, %3, 1, 1) RETURNING id")
                          .arg(item, order, unit));
          const qint64 id = rs.Value(0, 0).AsInt64();
          {
            std::lock_guard<std::mutex> g(m);
            (shift ? shiftIds : lineIds).insert(id);
          }
          ++acknowledged;
        }
      } catch (const Exception&) {
        // The server went away: whatever was in flight was never acknowledged.
      }
      --running;
    });
  }
  while (acknowledged < 600 && running == Clients) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(running.load(), Clients) << "a client failed before the crash";
  r = c.Crash();
  for (std::thread& t : clients) t.join();
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();

  r = c.Script({QStringLiteral("start"), c.Data(), c.Sock()});
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  const auto missing = [&](const std::set<qint64>& Ids, const QString& Table) {
    QStringList list;
    for (const qint64 id : Ids) list << QString::number(id);
    const QString sql = QStringLiteral(
                            "SELECT count(*) FROM unnest('{%1}'::int[]) a(id) WHERE NOT EXISTS "
                            "(SELECT 1 FROM %2 t WHERE t.id = a.id)")
                            .arg(list.join(u','), Table);
    return c.Psql(db, sql).Out.toStdString();
  };
  EXPECT_GT(shiftIds.size(), 100u);
  EXPECT_GT(lineIds.size(), 100u);
  EXPECT_EQ(missing(shiftIds, QStringLiteral("accounts_dep.smena")), "0")
      << "of " << shiftIds.size() << " acknowledged shift records";
  EXPECT_EQ(missing(lineIds, QStringLiteral("stk_stocks.spec_in")), "0")
      << "of " << lineIds.size() << " acknowledged receipt lines";
}

}  // namespace
