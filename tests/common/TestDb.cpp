/*
 * Reaches the test database in two ways: through psql processes, as the superuser or the test
 * login, and through ADO components opened inside the test program. The component helpers hand
 * their Owner to each object they create.
 */
#include "tests/common/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "tests/common/TestEnv.h"

namespace TestDb {

QStringList SuperUserPsqlArgs(const QString& Database) {
  // An empty Database means the test database. ON_ERROR_STOP ends psql with a non-zero code at an
  // SQL error, which Psql reports.
  return {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d",
          Database.isEmpty() ? TestEnv::PgDatabase() : Database, "-v", "ON_ERROR_STOP=1", "-qAt"};
}

QString Psql(const QString& Statement, const QString& Database) {
  QProcess P;
  P.start(QStringLiteral("psql"), SuperUserPsqlArgs(Database) << "-c" << Statement);
  P.waitForFinished(120000);
  // Marks the test failed but carries on, so the caller still gets the output.
  if (P.exitCode() != 0) ADD_FAILURE() << "psql: " << P.readAllStandardError().toStdString();
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

QString PsqlAsLogin(const QString& Query) {
  QProcess P;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  // Passed through the environment, the password needs no prompt.
  Env.insert("PGPASSWORD", TestEnv::PgPassword());
  P.setProcessEnvironment(Env);
  P.start("psql", {"-h", TestEnv::PgHost(), "-U", TestEnv::PgUser(), "-d", TestEnv::PgDatabase(), "-X", "-qAt", "-c",
                   Query});
  P.waitForFinished(60000);
  return QString::fromUtf8(P.readAllStandardOutput()).trimmed();
}

// Empty lines are dropped: "a\n\nb" gives two entries, so rows with an empty value are not
// counted.
QStringList PsqlColumnAsLogin(const QString& Query) { return PsqlAsLogin(Query).split('\n', Qt::SkipEmptyParts); }

// The process id keeps names apart between test programs running at once; within one program it
// stays the same.
QString TableSuffix() { return QString::number(QCoreApplication::applicationPid()); }

TADOConnection* Connect(TComponent* Owner) {
  auto* C = new TADOConnection(Owner);
  C->SetLoginPrompt(false);
  C->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  C->Open();
  return C;
}

TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL) {
  auto* Q = new TADOQuery(Owner);
  Q->SetConnection(Connection);
  Q->SQL()->SetText(SQL);
  Q->Open();
  return Q;
}

TADOTable* OpenTable(TComponent* Owner, TADOConnection* Connection, const String& Name) {
  auto* T = new TADOTable(Owner);
  T->SetConnection(Connection);
  T->SetTableName(Name);
  T->Open();
  return T;
}

TDataSource* NewSource(TComponent* Owner, TDataSet* DataSet) {
  auto* S = new TDataSource(Owner);
  S->SetDataSet(DataSet);
  return S;
}

}  // namespace TestDb
