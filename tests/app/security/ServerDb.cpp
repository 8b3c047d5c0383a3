/*
 * Runs psql and the administrator's script as child processes and turns each result into an exit
 * code and text that tests can compare. Psql, PsqlIn and PsqlScript differ only in the options or
 * input they hand to Run, and Sql wraps Psql for superuser queries. The database named by Name is
 * loaded by a global test environment before the first test and dropped after the last.
 */
#include "tests/app/security/ServerDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "tests/common/TestEnv.h"

namespace ServerDb {
// The process id keeps test programs running side by side apart: process 4711 gets
// kez_server_4711.
QString Name() {
  static const QString name = QStringLiteral("kez_server_%1").arg(QCoreApplication::applicationPid());
  return name;
}

namespace {
TRun Run(const QString& Login, const QString& Password, const QStringList& Options, const QStringList& Wrapper,
         const QString& Input) {
  // -w makes psql fail rather than wait for a password, -X ignores the user's psqlrc, -qAt leaves
  // bare values, and verbose errors carry the SQLSTATE that tests look for, such as 42501.
  QStringList args = {"-h",
                      TestEnv::PgHost(),
                      "-p",
                      "5432",
                      "-U",
                      Login.isEmpty() ? QStringLiteral("postgres") : Login,
                      "-d",
                      Name(),
                      "-w",
                      "-X",
                      "-qAt",
                      "-v",
                      "VERBOSITY=verbose"};
  // Appended last so that a caller's option can override one above, as PsqlIn does with -d.
  args += Options;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited password must not let in a login that was given none.
  env.remove(QStringLiteral("PGPASSWORD"));
  if (!Password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), Password);
  p.setProcessEnvironment(env);
  if (Wrapper.isEmpty()) {
    p.start(QStringLiteral("psql"), args);
  } else {
    // A wrapper {"a", "b"} runs as: a b psql -h ...
    p.start(Wrapper.first(), Wrapper.mid(1) + QStringList{QStringLiteral("psql")} + args);
  }
  p.write(Input.toUtf8());
  // With "-f -" psql reads until end of input, so the channel has to be closed before the wait.
  p.closeWriteChannel();
  p.waitForFinished(120000);
  TRun r;
  r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  r.Err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  return r;
}
}  // namespace

TRun Psql(const QString& Login, const QString& Password, const QStringList& Statements, const QStringList& Wrapper) {
  QStringList options = {"-v", "ON_ERROR_STOP=1"};
  for (const QString& s : Statements) options << "-c" << s;
  return Run(Login, Password, options, Wrapper, QString());
}

TRun PsqlIn(const QString& Database, const QString& Login, const QString& Password, const QStringList& Statements) {
  // The last -d wins.
  QStringList options = {"-v", "ON_ERROR_STOP=1", "-d", Database};
  for (const QString& s : Statements) options << "-c" << s;
  return Run(Login, Password, options, {}, QString());
}

// Without ON_ERROR_STOP a failed statement still leaves Exit at 0; look for its error in Err.
TRun PsqlScript(const QString& Login, const QString& Password, const QString& Script) {
  return Run(Login, Password, {"-f", "-"}, {}, Script);
}

int StartAccountScript(const QString& Command, const QString& Database, const QString& Config, QString* Out) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGHOST", TestEnv::PgHost());
  env.insert("PGPORT", "5432");
  env.insert("PGUSER", "postgres");
  env.remove("PGPASSWORD");
  p.setProcessEnvironment(env);
  p.start("bash", {TestEnv::SourceDir() + "/scripts/start-account.sh", Command, Database, Config});
  p.waitForFinished(120000);
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).split(u'\n');
  int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  // The test cluster's other databases (the shared test database lets every login in, for the framework's tests,
  // and other programs make theirs meanwhile) are not this test's: their lines are left out.
  QStringList kept;
  bool differs = false;
  // A dropped line is skipped before the "differs" test, so it cannot count as a difference.
  for (const QString& line : lines) {
    if (line.contains(QLatin1String("take it with: psql"))) continue;
    if (line.startsWith(QLatin1String("differs"))) differs = true;
    kept << line;
  }
  // The script's 1 stands only if a kept line starts with "differs"; if all such lines were
  // dropped the result is 0. Other codes pass through.
  if (code == 1 && !differs) code = 0;
  *Out = kept.join(u'\n');
  return code;
}

QString Sql(const QString& Statement) {
  const TRun r = Psql(QString(), QString(), {Statement});
  // Not fatal: the test goes on with whatever was printed, often an empty string.
  if (r.Exit != 0) ADD_FAILURE() << "psql: " << r.Err.toStdString();
  return r.Out;
}

namespace {
class TServerDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), Name()});
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Reached only after a successful load, since ASSERT_EQ returns from SetUp; TearDown relies on
    // it.
    Loaded = true;
  }
  void TearDown() override {
    if (!Loaded) return;
    // The last -d wins: the database is dropped from the maintenance database.
    Run(QString(), QString(),
        {"-d", "postgres", "-c", QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name())}, {}, QString());
  }

 private:
  bool Loaded = false;
};
// Registers during static initialization, before the tests run; googletest owns the object and
// deletes it.
const auto* const ServerDatabase = ::testing::AddGlobalTestEnvironment(new TServerDatabase);
}  // namespace
}  // namespace ServerDb
