// A database of its own for the tests of what the server enforces (schema and demo data, loaded once per
// program), and psql runs against it as any login.
#pragma once
#include <QString>
#include <QStringList>

namespace ServerDb {
QString Name();

struct TRun {
  int Exit = -1;
  QString Out, Err;
};
// psql with the given statements in one session (it stops at the first error); Login empty means the superuser.
// Wrapper, when given, is the command that runs psql (e.g. as another operating-system account).
TRun Psql(const QString& Login, const QString& Password, const QStringList& Statements,
          const QStringList& Wrapper = {});
// The same in another database of the cluster.
TRun PsqlIn(const QString& Database, const QString& Login, const QString& Password, const QStringList& Statements);
// A psql script (backslash commands allowed) read from standard input, errors not stopping it.
TRun PsqlScript(const QString& Login, const QString& Password, const QString& Script);
// scripts/start-account.sh COMMAND DATABASE CONFIG as the superuser; Out gets what it printed, less what it says of
// the cluster's databases that are not the tests' (the shared test database, other programs' databases).
int StartAccountScript(const QString& Command, const QString& Database, const QString& Config, QString* Out);
// One value as the superuser; the test fails when the statement does.
QString Sql(const QString& Statement);
}  // namespace ServerDb
