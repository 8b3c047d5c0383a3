// Where the tests find the throwaway PostgreSQL cluster and their data files.
#pragma once
#include <QString>

namespace TestEnv {
// Socket directory of the test cluster (the "server" of the connection string); empty when no cluster runs.
QString PgHost();
// Name of the test database that holds the schema and the demo data.
QString PgDatabase();
// A superuser-free login role with a password, created by the test script.
QString PgUser();
QString PgPassword();
// The application's connection string (driver options included) for the given login.
QString ConnectionString(const QString& user, const QString& password,
                         const QString& database = QString());
// True when a cluster is available; tests that need the database call GTEST_SKIP otherwise,
// unless KEZ_REQUIRE_DB is set (as ./test.sh does), where a missing cluster fails the test.
bool HaveDatabase();
// tests/data folder and the source tree.
QString DataDir();
QString SourceDir();
}  // namespace TestEnv

#define REQUIRE_TEST_DB()                                                          \
  do {                                                                             \
    if (!TestEnv::HaveDatabase()) {                                                \
      if (!qEnvironmentVariableIsEmpty("KEZ_REQUIRE_DB")) FAIL() << "no test database"; \
      GTEST_SKIP() << "no test database (run through ./test.sh)";                 \
    }                                                                              \
  } while (0)
