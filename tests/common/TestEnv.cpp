/*
 * Answers where the tests' database and files are, reading the environment anew at each call. An
 * empty PgHost stands for no cluster, and HaveDatabase rests on that alone: it does not try to
 * connect.
 */
#include "tests/common/TestEnv.h"

#include <QDir>

namespace TestEnv {
QString PgHost() { return qEnvironmentVariable("KEZ_TEST_PGHOST"); }
QString PgDatabase() { return qEnvironmentVariable("KEZ_TEST_PGDB", "kez_test"); }
QString PgUser() { return qEnvironmentVariable("KEZ_TEST_PGUSER", "kez_tester"); }
QString PgPassword() { return qEnvironmentVariable("KEZ_TEST_PGPASSWORD"); }
bool HaveDatabase() { return !PgHost().isEmpty(); }

// An empty database falls back to PgDatabase. The values are joined unquoted, so they must hold no
// semicolon, which ends a setting.
QString ConnectionString(const QString& user, const QString& password, const QString& database) {
  const QString db = database.isEmpty() ? PgDatabase() : database;
  return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + db + ";SERVER=" + PgHost() +
         ";PORT=5432;UID=" + user + ";PWD=" + password +
         ";SSLmode=allow;"
         "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
         "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
         "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;"
         "Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
         "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
         "OptionalErrors=0;XaOpt=1";
}

QString DataDir() {
  // An empty variable counts like an unset one: both give the default fixed at compile time.
  const QString d = qEnvironmentVariable("KEZ_TEST_DATA");
  return d.isEmpty() ? QStringLiteral(KEZ_TEST_DATA_DEFAULT) : d;
}
QString SourceDir() {
  const QString d = qEnvironmentVariable("KEZ_SOURCE_DIR");
  return d.isEmpty() ? QStringLiteral(KEZ_SOURCE_DIR_DEFAULT) : d;
}
}  // namespace TestEnv
