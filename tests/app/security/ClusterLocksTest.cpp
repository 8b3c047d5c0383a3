// What no login of the shop may do anywhere on the cluster, tried as the logins themselves with psql: connect to
// the cluster's own databases, make temporary tables, take advisory locks or the time sheet's month, or take
// every connection slot; and the administrator's script (scripts/start-account.sh) that finds each of these
// opened again and closes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include "tests/app/security/ServerDb.h"
#include "tests/common/TestEnv.h"

namespace {
using ServerDb::Psql;
using ServerDb::PsqlIn;
using ServerDb::Sql;

struct TShopLogin {
  const char* Name;
  const char* Password;
};
const TShopLogin ShopLogins[] = {{"kez_start", "kez-start-demo"}, {"sys", "sys-demo"}, {"ivanov", "ivanov-demo"},
                                 {"morvel", "morvel-demo"}, {"econom", "econom-demo"}};

bool Refused(const ServerDb::TRun& R) {
  return R.Exit != 0 && (R.Err.contains(QLatin1String("42501")) || R.Err.contains(QLatin1String("permission denied")));
}

// A start-up account of the test's own (clients that other tests start meanwhile keep theirs) and its
// configuration file, and the administrator's script run on it.
class TProbeAccount {
 public:
  TProbeAccount() : Name(QStringLiteral("kez_start_lock_%1").arg(QCoreApplication::applicationPid())) {
    Config = Dir.filePath("kez-erp.ini");
    QFile f(Config);
    if (f.open(QIODevice::WriteOnly))
      f.write(QStringLiteral("[Startup]\nUser=%1\nPassword=%2\n").arg(Name, Password).toUtf8());
  }
  ~TProbeAccount() {
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + Name + "'");
    for (int i = 0; i < 100 && Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + Name + "'") != "0"; ++i)
      QThread::msleep(50);
    Sql("DROP OWNED BY " + Name);
    // Rights on the other databases are not dropped by DROP OWNED in this one.
    // A database another test program drops meanwhile is passed over; one whose rights change at the same moment is
    // tried again.
    Sql("DO $$DECLARE d text; BEGIN FOR d IN SELECT datname FROM pg_database LOOP "
        "FOR attempt IN 1..100 LOOP BEGIN "
        "EXECUTE format('REVOKE ALL ON DATABASE %I FROM " + Name + "', d); EXIT; "
        "EXCEPTION WHEN OTHERS THEN EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = d); "
        "IF attempt = 100 THEN RAISE; END IF; PERFORM pg_sleep(0.05); END; END LOOP; END LOOP; END$$");
    Sql("DROP ROLE IF EXISTS " + Name);
  }
  int Script(const QString& Command, QString* Out, const QString& Database = ServerDb::Name()) const {
    return ServerDb::StartAccountScript(Command, Database, Config, Out);
  }

  const QString Name;
  const QString Password = QStringLiteral("probe-pw");

 private:
  QTemporaryDir Dir;
  QString Config;
};

class ClusterLocksTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TEST_DB(); }
};

TEST_F(ClusterLocksTest, NoLoginEntersTheClustersOwnDatabasesOrMakesTemporaryTables) {
  // postgres and template1 are the owner's: a login there could store large objects without a quota, and what is
  // put into template1 is copied into every database made from it.
  for (const TShopLogin& l : ShopLogins) {
    SCOPED_TRACE(l.Name);
    for (const char* db : {"postgres", "template1"}) {
      const ServerDb::TRun r = PsqlIn(db, l.Name, l.Password, {"SELECT lo_from_bytea(0, 'x')"});
      EXPECT_NE(r.Exit, 0) << db;
      EXPECT_TRUE(r.Err.contains(QLatin1String("permission denied for database"))) << db << ": " << r.Err.toStdString();
    }
    EXPECT_TRUE(Refused(Psql(l.Name, l.Password, {"CREATE TEMP TABLE t (x int)"})));
  }
}

TEST_F(ClusterLocksTest, NoLoginTakesAnAdvisoryLockOrTheTimeSheetsMonth) {
  // Whoever holds a key or the month makes every save and rebuild of the time sheet wait as long as he wishes.
  const QString attempts[] = {
      "SELECT pg_advisory_lock(1)",
      "SELECT pg_advisory_xact_lock(hashtext('accounts_dep.h_tabel'), 202601)",
      "SELECT pg_try_advisory_lock(1, 2)",
      "SELECT pg_advisory_lock_shared(1)",
      "SELECT pg_try_advisory_xact_lock_shared(1)",
      "SELECT accounts_dep.h_tabel_hold_month(2026, 1)",
      "SELECT * FROM accounts_dep.h_tabel_month_lock FOR KEY SHARE",
      "LOCK TABLE accounts_dep.h_tabel_month_lock IN SHARE MODE",
  };
  for (const TShopLogin& l : ShopLogins)
    for (const QString& a : attempts) {
      const ServerDb::TRun r = Psql(l.Name, l.Password, {"BEGIN", a, "ROLLBACK"});
      // The writers (sys, ivanov) may hold the month only through the time sheet's own functions.
      const bool writer = QByteArray(l.Name) == "sys" || QByteArray(l.Name) == "ivanov";
      if (writer && a.contains(QLatin1String("h_tabel_hold_month"))) {
        EXPECT_EQ(r.Exit, 0) << l.Name << ": " << r.Err.toStdString();
        continue;
      }
      EXPECT_TRUE(Refused(r)) << l.Name << ": " << a.toStdString() << ": " << r.Err.toStdString();
    }
}

// psql sessions of one login held open until the object goes (each sleeps in its own process; its server
// session is ended, which a sleeping session would not notice of its client).
class THeldSessions {
 public:
  explicit THeldSessions(const QString& Login) : Login(Login) {}
  ~THeldSessions() {
    const QString count = "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + Login + "'";
    for (int i = 0; i < 200 && Sql(count) != "0"; ++i) {
      Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + Login + "'");
      QThread::msleep(50);
    }
    for (auto& p : Held) p->waitForFinished(10000);
  }
  QProcess* Open(const QString& Password) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", Password);
    p->setProcessEnvironment(env);
    p->start("psql", {"-h", TestEnv::PgHost(), "-p", "5432", "-U", Login, "-d", ServerDb::Name(), "-w", "-X", "-qAt",
                      "-c", "SELECT pg_sleep(120)"});
    Held.push_back(std::move(p));
    return Held.back().get();
  }

 private:
  const QString Login;
  std::vector<std::unique_ptr<QProcess>> Held;
};

TEST_F(ClusterLocksTest, TheStartUpAccountKeepsItsConnectionLimitAndTheScriptPutsBackWhatWasOpened) {
  TProbeAccount account;
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(Sql("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'kez_start'"), QStringLiteral("10"))
      << "the demo's start-up account";
  EXPECT_EQ(Sql("SELECT rolconnlimit FROM pg_roles WHERE rolname = '" + account.Name + "'"), QStringLiteral("10"));

  // Its sessions up to the limit, and no further: the shop's logins keep the rest of the server.
  {
    THeldSessions held(account.Name);
    for (int i = 0; i < 10; ++i) held.Open(account.Password);
    const QString count = "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + account.Name + "'";
    for (int i = 0; i < 200 && Sql(count) != "10"; ++i) QThread::msleep(50);
    ASSERT_EQ(Sql(count), QStringLiteral("10"));
    const ServerDb::TRun more = Psql(account.Name, account.Password, {"SELECT 1"});
    EXPECT_NE(more.Exit, 0);
    EXPECT_TRUE(more.Err.contains(QLatin1String("too many connections for role"))) << more.Err.toStdString();
    const ServerDb::TRun shop = Psql("ivanov", "ivanov-demo", {"SELECT 1"});
    EXPECT_EQ(shop.Exit, 0) << shop.Err.toStdString();
  }

  // Everything the faults opened, at once: check names each, restore closes each. The rights on postgres and
  // template1 are the cluster's: every database load takes them back (resources/db/schema.sql), and the other test
  // programs load their databases on the same server at any moment, so the round is made again until one check
  // ran with all of them still open (a check that never names them fails every round).
  const QStringList expected = {
      QStringLiteral("no connection limit (the account keeps 10)"),
      QStringLiteral("everybody (PUBLIC) may CONNECT on database postgres"),
      QStringLiteral("everybody (PUBLIC) may TEMPORARY on database postgres"),
      QStringLiteral("everybody (PUBLIC) may CONNECT on database template1"),
      "everybody (PUBLIC) may TEMPORARY on database " + ServerDb::Name(),
      QStringLiteral("everybody (PUBLIC) may take advisory locks (pg_advisory_xact_lock(integer,integer))"),
      QStringLiteral("may take advisory locks (pg_advisory_xact_lock(integer,integer), pg_try_advisory_lock(bigint))")};
  const auto stillOpen = [] {
    return Sql("SELECT has_database_privilege('public', 'postgres', 'CONNECT') AND "
               "has_database_privilege('public', 'postgres', 'TEMPORARY') AND "
               "has_database_privilege('public', 'template1', 'CONNECT')") == QStringLiteral("t");
  };
  int checkExit = -1;
  for (int round = 0; round < 20; ++round) {
    Sql("ALTER ROLE " + account.Name + " CONNECTION LIMIT -1");
    Sql("GRANT CONNECT, TEMPORARY ON DATABASE postgres TO PUBLIC");
    Sql("GRANT CONNECT ON DATABASE template1 TO PUBLIC");
    Sql("GRANT TEMPORARY ON DATABASE " + ServerDb::Name() + " TO PUBLIC");
    Sql("GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(integer, integer) TO PUBLIC");
    Sql("GRANT EXECUTE ON FUNCTION pg_catalog.pg_try_advisory_lock(bigint) TO " + account.Name);
    checkExit = account.Script("check", &out);
    if (stillOpen()) break;
  }
  EXPECT_EQ(checkExit, 1) << out.toStdString();
  for (const QString& found : expected)
    EXPECT_TRUE(out.contains(found)) << found.toStdString() << "\n" << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(account.Script("check", &out), 0) << out.toStdString();
  EXPECT_EQ(Sql("SELECT rolconnlimit FROM pg_roles WHERE rolname = '" + account.Name + "'"), QStringLiteral("10"));
  for (const char* db : {"postgres", "template1"})
    EXPECT_NE(PsqlIn(db, account.Name, account.Password, {"SELECT 1"}).Exit, 0) << db;
  for (const TShopLogin& l : ShopLogins) {
    EXPECT_TRUE(Refused(Psql(l.Name, l.Password, {"CREATE TEMP TABLE t (x int)"}))) << l.Name;
    EXPECT_TRUE(Refused(Psql(l.Name, l.Password, {"SELECT pg_advisory_xact_lock(1, 2)"}))) << l.Name;
  }
  EXPECT_TRUE(Refused(Psql(account.Name, account.Password, {"SELECT pg_try_advisory_lock(1)"})));
}

TEST_F(ClusterLocksTest, RestoreGivesACopyOfTheDatabaseItsGrantsBack) {
  // A copy made with CREATE DATABASE ... TEMPLATE has the default grants: everybody connects and makes temporary
  // tables, and the shop's logins have no grant of their own. Restore mends it; a login of no group of the shop
  // then stays out, the shop's logins come in.
  TProbeAccount account;
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  const QString copy = ServerDb::Name() + "_tcopy";
  Sql("CREATE DATABASE " + copy + " TEMPLATE " + ServerDb::Name());
  const QString outsider = QStringLiteral("kez_outsider_%1").arg(QCoreApplication::applicationPid());
  Sql("CREATE ROLE " + outsider + " LOGIN PASSWORD 'outsider-pw'");
  EXPECT_EQ(PsqlIn(copy, outsider, "outsider-pw", {"SELECT 1"}).Exit, 0) << "the copy as it was made";
  EXPECT_EQ(account.Script("check", &out, copy), 1) << out.toStdString();

  const int restored = account.Script("restore", &out, copy);
  EXPECT_EQ(restored, 0) << out.toStdString();
  EXPECT_EQ(account.Script("check", &out, copy), 0) << out.toStdString();
  const ServerDb::TRun in = PsqlIn(copy, outsider, "outsider-pw", {"SELECT 1"});
  EXPECT_NE(in.Exit, 0);
  EXPECT_TRUE(in.Err.contains(QLatin1String("permission denied for database"))) << in.Err.toStdString();
  const ServerDb::TRun shop = PsqlIn(copy, "econom", "econom-demo", {"SELECT count(*) > 0 FROM cmn_msm.msm"});
  EXPECT_EQ(shop.Exit, 0) << shop.Err.toStdString();
  EXPECT_EQ(shop.Out, QStringLiteral("t"));
  const ServerDb::TRun temp = PsqlIn(copy, account.Name, account.Password, {"CREATE TEMP TABLE t (x int)"});
  EXPECT_TRUE(Refused(temp)) << temp.Err.toStdString();
  Sql("DROP DATABASE " + copy + " WITH (FORCE)");
  Sql("DROP ROLE " + outsider);
}
// The DO block of a file of resources/db/ that holds Marker.
QString BlockOf(const char* File, const char* Marker) {
  QFile f(TestEnv::SourceDir() + "/resources/db/" + File);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.readAll());
  const int at = text.indexOf(QLatin1String(Marker));
  if (at < 0) return {};
  const int begin = text.lastIndexOf(QLatin1String("\nDO $$"), at);
  const int end = text.indexOf(QLatin1String("END$$;"), at);
  return begin < 0 || end < 0 ? QString() : text.mid(begin, end + 6 - begin);
}

TEST_F(ClusterLocksTest, DatabasesLoadedAtOnceDoNotCollideOnTheClustersRoles) {
  // Roles are the cluster's: every test (and an administrator loading a second shop's database) runs the schema's
  // and the demo data's role blocks, several at once. The server refuses a second writer of one role at the same
  // moment ("tuple concurrently updated"), which failed a whole load.
  const QString groups = BlockOf("schema.sql", "CREATE ROLE %I NOLOGIN");
  const QString logins = BlockOf("demo.sql", "CREATE ROLE kez_start");
  ASSERT_FALSE(groups.isEmpty());
  ASSERT_FALSE(logins.isEmpty());
  const QStringList args = {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", ServerDb::Name(),
                            "-w", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", groups, "-c", logins};
  int failed = 0;
  QString firstError;
  for (int round = 0; round < 15; ++round) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 12; ++i) {
      runs.push_back(std::make_unique<QProcess>());
      runs.back()->start(QStringLiteral("psql"), args);
    }
    for (auto& p : runs) {
      p->waitForFinished(120000);
      if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
        if (failed++ == 0) firstError = QString::fromUtf8(p->readAllStandardError());
      }
    }
  }
  EXPECT_EQ(failed, 0) << firstError.toStdString();
  EXPECT_EQ(Sql("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'kez_start'"), QStringLiteral("10"));
}
}  // namespace
