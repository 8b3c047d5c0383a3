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
// A psql script (backslash commands allowed) read from standard input, errors not stopping it.
TRun PsqlScript(const QString& Login, const QString& Password, const QString& Script);
// One value as the superuser; the test fails when the statement does.
QString Sql(const QString& Statement);
}  // namespace ServerDb
