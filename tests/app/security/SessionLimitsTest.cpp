// What one session may hold on the server, tried for real as the logins themselves: the start-up account's
// temporary files, its time idle in a transaction and its notifications, the connection limit of each login of the
// shop; the administrator's script (scripts/start-account.sh) that finds each limit missing and puts it back; and
// the Russian texts the program shows when the server runs out of room, read from the errors the driver raised.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/main/KezErp.h"
#include "app/shared/MainDataModule.h"
#include "framework/ado/ADODB.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/security/ServerDb.h"
#include "tests/common/TestEnv.h"

// Readable texts in failure messages.
void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }

namespace {
using ServerDb::Psql;
using ServerDb::Sql;

// A sort far beyond the start-up account's 1 MB of temporary files (some 30 MB of them).
const QString BigSort =
    QStringLiteral("SELECT count(*) FROM (SELECT g FROM generate_series(1, 2000000) g ORDER BY g DESC) s");

// Waits (bounded) until the condition holds; false when it never did.
bool Eventually(const std::function<bool()>& Condition, int Seconds = 60) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Seconds * 1000) {
    if (Condition()) return true;
    QThread::msleep(50);
  }
  return Condition();
}

bool Gone(const QString& Pid) { return Sql("SELECT count(*) FROM pg_stat_activity WHERE pid = " + Pid) == "0"; }

// A start-up account of the test's own, made by the administrator's script from its configuration file (clients
// that other tests start meanwhile keep theirs).
class TLimitedAccount {
 public:
  explicit TLimitedAccount(const char* Tag)
      : Name(QStringLiteral("kez_start_%1_%2").arg(QLatin1String(Tag)).arg(QCoreApplication::applicationPid())) {
    Config = Dir.filePath("kez-erp.ini");
    QFile f(Config);
    if (f.open(QIODevice::WriteOnly))
      f.write(QStringLiteral("[Startup]\nUser=%1\nPassword=%2\n").arg(Name, Password).toUtf8());
  }
  ~TLimitedAccount() {
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + Name + "'");
    Eventually([&] { return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + Name + "'") == "0"; });
    Sql("DROP OWNED BY " + Name);
    Sql("DROP ROLE IF EXISTS " + Name);
  }
  int Script(const QString& Command, QString* Out) const {
    return ServerDb::StartAccountScript(Command, ServerDb::Name(), Config, Out);
  }
  ServerDb::TRun Run(const QStringList& Statements) const { return Psql(Name, Password, Statements); }

  const QString Name;
  const QString Password = QStringLiteral("limited-pw");

 private:
  QTemporaryDir Dir;
  QString Config;
};

// A psql session kept open, fed statement by statement.
class TOpenSession {
 public:
  TOpenSession(const QString& Login, const QString& Password) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", Password);
    P.setProcessEnvironment(env);
    P.start("psql", {"-h", TestEnv::PgHost(), "-p", "5432", "-U", Login, "-d", ServerDb::Name(), "-w", "-X", "-qAt"});
  }
  ~TOpenSession() {
    P.closeWriteChannel();
    if (!P.waitForFinished(10000)) P.kill();
    P.waitForFinished(10000);
  }
  void Send(const QString& Statements) { P.write((Statements + "\n").toUtf8()); }
  // The next line the session printed.
  QString Line() {
    for (int i = 0; i < 600 && !P.canReadLine(); ++i) P.waitForReadyRead(100);
    return QString::fromUtf8(P.readLine()).trimmed();
  }
  // Ends the input; what the session said on its error output.
  QString Finish() {
    P.closeWriteChannel();
    P.waitForFinished(60000);
    return QString::fromUtf8(P.readAllStandardError());
  }

 private:
  QProcess P;
};

class SessionLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TEST_DB(); }
};

TEST_F(SessionLimitsTest, TheStartUpAccountStaysWithinItsTemporaryFilesAndCannotLiftTheLimit) {
  TLimitedAccount account("tmp");
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  ServerDb::TRun sort = account.Run({BigSort});
  EXPECT_NE(sort.Exit, 0);
  EXPECT_TRUE(sort.Err.contains(QLatin1String("53400")) &&
              sort.Err.contains(QLatin1String("temporary file size exceeds temp_file_limit (1024kB)")))
      << sort.Err.toStdString();
  EXPECT_EQ(Psql(QString(), QString(), {BigSort}).Out, QStringLiteral("2000000")) << "the superuser's sort";

  // Every way a login changes its own settings: none reaches this one.
  const QStringList attempts[] = {
      {"SET temp_file_limit = -1"},
      {"BEGIN", "SET LOCAL temp_file_limit = -1"},
      {"SELECT set_config('temp_file_limit', '-1', false)"},
      {"ALTER ROLE CURRENT_USER SET temp_file_limit = -1"},
      {"ALTER ROLE CURRENT_USER IN DATABASE " + ServerDb::Name() + " SET temp_file_limit = -1"},
      {"ALTER ROLE CURRENT_USER RESET temp_file_limit"},
      {"GRANT SET ON PARAMETER temp_file_limit TO CURRENT_USER"},
  };
  for (const QStringList& a : attempts) {
    const ServerDb::TRun r = account.Run(a);
    EXPECT_NE(r.Exit, 0) << a.join("; ").toStdString();
    EXPECT_TRUE(r.Err.contains(QLatin1String("42501"))) << a.join("; ").toStdString() << ": " << r.Err.toStdString();
  }
  // RESET ALL takes what the login may set itself (the timeouts), not this.
  ASSERT_EQ(account.Run({"ALTER ROLE CURRENT_USER RESET ALL"}).Exit, 0);
  EXPECT_EQ(account.Run({"SHOW temp_file_limit"}).Out, QStringLiteral("1MB"));
  EXPECT_NE(account.Run({BigSort}).Exit, 0);
  // Nor as an option of the connection.
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", account.Password);
    env.insert("PGOPTIONS", "-c temp_file_limit=-1");
    p.setProcessEnvironment(env);
    p.start("psql", {"-h", TestEnv::PgHost(), "-p", "5432", "-U", account.Name, "-d", ServerDb::Name(), "-w", "-X",
                     "-qAt", "-c", BigSort});
    p.waitForFinished(60000);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("permission denied to set parameter \"temp_file_limit\""));
  }

  // What the account dropped is named by check and set again by restore.
  EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  for (const char* missing :
       {"setting missing: idle_in_transaction_session_timeout=5s", "setting missing: statement_timeout=30s"})
    EXPECT_TRUE(out.contains(account.Name + ": " + missing)) << missing << "\n" << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("temp_file_limit"))) << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(account.Run({"SHOW statement_timeout", "SHOW idle_in_transaction_session_timeout"}).Out,
            QStringLiteral("30s\n5s"));

  // The limit taken away by the superuser (or never set): the sort goes through; check says so, restore mends it.
  Sql("ALTER ROLE " + account.Name + " RESET temp_file_limit");
  EXPECT_EQ(account.Run({BigSort}).Out, QStringLiteral("2000000"));
  EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(account.Name + ": setting missing: temp_file_limit=1MB (the account keeps it)"))
      << out.toStdString();
  // A limit set otherwise, and a right to set it, are named too.
  Sql("ALTER ROLE " + account.Name + " SET temp_file_limit = '1GB'");
  Sql("GRANT SET ON PARAMETER temp_file_limit TO " + account.Name);
  EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  for (const QString& found : {account.Name + ": setting: temp_file_limit=1GB (the account keeps temp_file_limit=1MB)",
                               account.Name + ": may SET temp_file_limit (GRANT SET ON PARAMETER)"})
    EXPECT_TRUE(out.contains(found)) << found.toStdString() << "\n" << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(account.Script("check", &out), 0) << out.toStdString();
  EXPECT_NE(account.Run({"SET temp_file_limit = -1"}).Exit, 0);
  EXPECT_NE(account.Run({BigSort}).Exit, 0);
}

TEST_F(SessionLimitsTest, AStartUpSessionIdleInATransactionIsEndedAndOneThatLiftedItsTimeoutIsEndedByRestore) {
  // A session that stays in a transaction keeps VACUUM from removing what others deleted meanwhile, and a
  // listening one keeps every notification of the cluster.
  TLimitedAccount account("idle");
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  {
    TOpenSession s(account.Name, account.Password);
    s.Send("BEGIN; SELECT pg_backend_pid();");
    const QString pid = s.Line();
    ASSERT_FALSE(pid.isEmpty());
    EXPECT_TRUE(Eventually([&] { return Gone(pid); })) << "the server did not end the session";
    s.Send("SELECT 1;");
    const QString err = s.Finish();
    EXPECT_TRUE(err.contains(QLatin1String("terminating connection due to idle-in-transaction timeout")))
        << err.toStdString();
  }

  // The account may lift the timeout in its own session (no right keeps it from that): check names the session
  // once it outlasted the limit, restore ends it.
  TOpenSession s(account.Name, account.Password);
  s.Send("SET idle_in_transaction_session_timeout = 0; BEGIN; SELECT pg_backend_pid();");
  const QString pid = s.Line();
  ASSERT_FALSE(pid.isEmpty());
  const QString named = account.Name + ": session " + pid + " (idle in transaction) has been in one transaction since";
  int checked = -1;
  EXPECT_TRUE(Eventually([&] {
    checked = account.Script("check", &out);
    return out.contains(named);
  })) << out.toStdString();
  EXPECT_EQ(checked, 1);
  EXPECT_FALSE(Gone(pid));
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("ended: session " + pid + " of " + account.Name)) << out.toStdString();
  EXPECT_TRUE(Eventually([&] { return Gone(pid); }));
  EXPECT_EQ(account.Script("check", &out), 0) << out.toStdString();
}

TEST_F(SessionLimitsTest, NoLoginSendsNotificationsThroughTheFunction) {
  // One statement of pg_notify sends thousands; the NOTIFY and LISTEN commands are nobody's right to take.
  const QString notify = QStringLiteral("SELECT pg_notify('kez', g::text) FROM generate_series(1, 1000) g");
  // A database as loaded, before the administrator's script ever ran on it.
  {
    const QString fresh = QStringLiteral("kez_notify_%1").arg(QCoreApplication::applicationPid());
    QProcess load;
    load.start("bash", {TestEnv::SourceDir() + "/scripts/load-db.sh", TestEnv::PgHost(), fresh});
    load.waitForFinished(300000);
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
    const ServerDb::TRun r = ServerDb::PsqlIn(fresh, "kez_start", "kez-start-demo", {notify});
    ServerDb::PsqlIn("postgres", QString(), QString(), {"DROP DATABASE " + fresh + " WITH (FORCE)"});
    EXPECT_TRUE(r.Exit != 0 && r.Err.contains(QLatin1String("42501"))) << r.Err.toStdString();
  }
  TLimitedAccount account("notify");
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  const auto refused = [&](const QString& Login, const QString& Password) {
    const ServerDb::TRun r = Psql(Login, Password, {notify});
    return r.Exit != 0 && r.Err.contains(QLatin1String("42501"));
  };
  EXPECT_TRUE(refused(account.Name, account.Password));
  for (const char* login : {"sys", "econom"}) EXPECT_TRUE(refused(login, QString(login) + "-demo")) << login;
  const ServerDb::TRun block = account.Run({"DO $$BEGIN PERFORM pg_notify('kez', 'x'); END$$"});
  EXPECT_TRUE(block.Exit != 0 && block.Err.contains(QLatin1String("42501"))) << block.Err.toStdString();

  // Given back to everybody by hand: check names it, restore takes it.
  Sql("GRANT EXECUTE ON FUNCTION pg_catalog.pg_notify(text, text) TO PUBLIC");
  EXPECT_FALSE(refused(account.Name, account.Password));
  EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  for (const QString& found : {account.Name + ": everybody (PUBLIC) may send notifications (pg_notify(text,text))",
                               account.Name + ": may send notifications (pg_notify(text,text))"})
    EXPECT_TRUE(out.contains(found)) << found.toStdString() << "\n" << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_TRUE(refused(account.Name, account.Password));
  EXPECT_TRUE(refused("econom", "econom-demo"));
}

TEST_F(SessionLimitsTest, EachLoginOfTheShopHasAConnectionLimitTheAdministratorMayChange) {
  TLimitedAccount account("logins");
  const QString login = QStringLiteral("kez_many_%1").arg(QCoreApplication::applicationPid());
  Sql("CREATE ROLE " + login + " LOGIN PASSWORD 'many-pw' IN ROLE kez_users");
  const auto dropLogin = ScopeGuard([&] {
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + login + "'");
    Eventually([&] { return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + login + "'") == "0"; });
    Sql("DROP ROLE " + login);
  });
  const auto limit = [&] { return Sql("SELECT rolconnlimit FROM pg_roles WHERE rolname = '" + login + "'"); };

  // Logins are the cluster's, and the other test programs run the script too (each restore gives every login its
  // limit): the round is made again until one check ran while the login still had none.
  QString out;
  const QString noLimit = "differs: login " + login + ": no connection limit (restore gives it 20; ALTER ROLE " +
                          login + " CONNECTION LIMIT <n> sets another)";
  for (int round = 0; round < 20 && !out.contains(noLimit); ++round) {
    Sql("ALTER ROLE " + login + " CONNECTION LIMIT -1");
    EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  }
  EXPECT_TRUE(out.contains(noLimit)) << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(limit(), QStringLiteral("20"));
  EXPECT_FALSE(out.contains(login)) << out.toStdString();

  // A limit the server could never reach is none; one the administrator chose is kept.
  Sql("ALTER ROLE " + login + " CONNECTION LIMIT 1000");
  EXPECT_EQ(account.Script("check", &out), 1) << out.toStdString();
  EXPECT_TRUE(out.contains("differs: login " + login + ": connection limit 1000 is none: the server takes"))
      << out.toStdString();
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(limit(), QStringLiteral("20"));
  Sql("ALTER ROLE " + login + " CONNECTION LIMIT 2");
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(limit(), QStringLiteral("2"));

  // At its limit the login is refused; the others still come in.
  std::vector<std::unique_ptr<TOpenSession>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<TOpenSession>(login, "many-pw"));
    held.back()->Send("SELECT 1;");
    ASSERT_EQ(held.back()->Line(), QStringLiteral("1"));
  }
  const ServerDb::TRun more = Psql(login, "many-pw", {"SELECT 1"});
  EXPECT_NE(more.Exit, 0);
  EXPECT_TRUE(more.Err.contains("too many connections for role \"" + login + "\"")) << more.Err.toStdString();
  EXPECT_EQ(Psql("econom", "econom-demo", {"SELECT 1"}).Exit, 0);
  held.clear();
  EXPECT_TRUE(Eventually([&] { return Psql(login, "many-pw", {"SELECT 1"}).Exit == 0; }));
}

// ---- the texts of a server that ran out of room ------------------------------------------------------------

// The error the driver raises for a statement of this login, and the program's text for it.
struct TFailure {
  String SqlState, Text;
};
TFailure FailureOf(const QString& Login, const QString& Password, const QString& Statement) {
  TADOConnection c(nullptr);
  c.SetLoginPrompt(false);
  c.SetConnectionString(ComposeConnectionString(TestEnv::PgHost(), ServerDb::Name(), Login, Password));
  c.Open();
  TADOCommand cmd(nullptr);
  cmd.SetConnection(&c);
  cmd.SetCommandText(Statement);
  try {
    cmd.Execute();
  } catch (const EOleException& E) {
    return {E.SqlState, ServerErrorText(E)};
  }
  return {QStringLiteral("none"), String()};
}

// A tablespace on a file system of 1 MB of the test's own, where the machine lets the test mount one (root).
class TTinyDisk {
 public:
  TTinyDisk() {
    if (getuid() != 0) return;
    char dir[] = "/tmp/kez-tiny-XXXXXX";
    if (!mkdtemp(dir)) return;
    Dir = QString::fromLocal8Bit(dir);
    const QString owner = Sql("SELECT pg_catalog.current_setting('data_directory')");
    struct stat st {};
    if (stat(owner.toLocal8Bit().constData(), &st) != 0) return;
    const QByteArray options =
        QStringLiteral("size=1m,mode=0700,uid=%1,gid=%2").arg(st.st_uid).arg(st.st_gid).toLatin1();
    if (mount("tmpfs", dir, "tmpfs", 0, options.constData()) != 0) return;
    Mounted = true;
    Name = QStringLiteral("kez_tiny_%1").arg(QCoreApplication::applicationPid());
    Sql("CREATE TABLESPACE " + Name + " LOCATION '" + Dir + "'");
  }
  ~TTinyDisk() {
    if (Mounted) {
      Sql("DROP TABLESPACE IF EXISTS " + Name);
      umount(Dir.toLocal8Bit().constData());
    }
    if (!Dir.isEmpty()) QDir().rmdir(Dir);
  }
  bool Mounted = false;
  QString Name, Dir;
};

TEST_F(SessionLimitsTest, AServerOutOfDiskMemoryOrItsLimitsIsSaidInRussian) {
  const String diskFull = QStringLiteral(
      "На сервере базы данных кончилось место на диске: изменения не записаны. Обратитесь к администратору.");
  // The server's own disk full: rows written to a table on a file system of 1 MB.
  {
    TTinyDisk disk;
    if (disk.Mounted) {
      const QString table = "public.kez_full_" + QString::number(QCoreApplication::applicationPid());
      Sql("CREATE TABLE " + table + " (x text) TABLESPACE " + disk.Name);
      Sql("GRANT INSERT ON " + table + " TO kez_enter");
      const TFailure f = FailureOf("sys", "sys-demo",
                                   "INSERT INTO " + table + " SELECT md5(g::text) FROM generate_series(1, 100000) g");
      Sql("DROP TABLE " + table);
      EXPECT_EQ(f.SqlState, QStringLiteral("53100"));
      EXPECT_EQ(f.Text, diskFull);
    } else {
      // No file system of the test's own here: the server raises the same SQLSTATE on the same path.
      std::printf("no file system could be mounted: disk_full raised by the server instead\n");
      const TFailure f = FailureOf(
          "sys", "sys-demo", "DO $$BEGIN RAISE EXCEPTION 'could not extend file' USING ERRCODE = 'disk_full'; END$$");
      EXPECT_EQ(f.SqlState, QStringLiteral("53100"));
      EXPECT_EQ(f.Text, diskFull);
    }
  }
  // Out of memory cannot be had safely on a shared server: the server raises its SQLSTATE.
  const TFailure memory =
      FailureOf("sys", "sys-demo", "DO $$BEGIN RAISE EXCEPTION 'out of memory' USING ERRCODE = 'out_of_memory'; END$$");
  EXPECT_EQ(memory.SqlState, QStringLiteral("53200"));
  EXPECT_EQ(memory.Text, QStringLiteral("Серверу базы данных не хватило памяти: действие не выполнено, изменения не "
                                        "записаны. Повторите его позже; если это повторяется, обратитесь к "
                                        "администратору."));
  // A limit of the login: the start-up account's sort through the program's driver.
  TLimitedAccount account("text");
  QString out;
  ASSERT_EQ(account.Script("restore", &out), 0) << out.toStdString();
  const TFailure limit = FailureOf(account.Name, account.Password, BigSort);
  EXPECT_EQ(limit.SqlState, QStringLiteral("53400"));
  EXPECT_EQ(limit.Text, QStringLiteral("Действие превысило предел, установленный для вашей учётной записи на сервере "
                                       "базы данных (например, размер временных файлов): оно не выполнено, изменения "
                                       "не записаны. Обратитесь к администратору."));
}
}  // namespace
