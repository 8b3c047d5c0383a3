// The application's connection string reaches the test cluster through unixODBC and the PostgreSQL driver.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include "tests/common/TestEnv.h"

namespace {
// Takes the handle's first diagnostic record only; any result but SQL_SUCCESS gives an empty
// string.
QString OdbcDiag(SQLSMALLINT type, SQLHANDLE h) {
  SQLWCHAR state[8] = {}, text[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (SQLGetDiagRecW(type, h, 1, state, &native, text, 1023, &len) == SQL_SUCCESS)
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), len);
  return {};
}

struct Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  Odbc() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The version has to be set before the connection handle is allocated: the driver manager
    // refuses that allocation otherwise.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  }
  ~Odbc() {
    // Handles go in reverse order of creation, since a connected handle cannot be freed, nor an
    // environment that still has connections. After a refused login the disconnect merely returns
    // an error, which is ignored.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  SQLRETURN Connect(const QString& cs, QString* err) {
    // A modifiable copy, because the call takes a non-const pointer; SQL_NTS relies on its
    // terminating zero.
    std::u16string w = cs.toStdU16String();
    SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(w.data()), SQL_NTS, nullptr, 0,
                                     nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc) && err) *err = OdbcDiag(SQL_HANDLE_DBC, dbc);
    return rc;
  }
};
}  // namespace

TEST(OdbcSmoke, ConnectsWithTheApplicationsConnectionStringAndReadsCyrillic) {
  REQUIRE_TEST_DB();
  Odbc o;
  QString err;
  ASSERT_TRUE(SQL_SUCCEEDED(o.Connect(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()), &err)))
      << err.toStdString();
  SQLHSTMT st = SQL_NULL_HSTMT;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, o.dbc, &st)));
  // The server multiplies before it concatenates, so the 42 expected below shows that the
  // statement was evaluated, not just echoed.
  std::u16string q = QStringLiteral("select 'Привет, цех' || ' №' || 2 * 21").toStdU16String();
  ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(q.data()), SQL_NTS)))
      << OdbcDiag(SQL_HANDLE_STMT, st).toStdString();
  ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(st)));
  SQLWCHAR buf[128] = {};
  SQLLEN ind = 0;
  // The buffer length is counted in bytes, not characters, hence sizeof.
  ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_WCHAR, buf, sizeof buf, &ind)));
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(buf)), QStringLiteral("Привет, цех №42"));
  // Freed while the connection is still open: the destructor of o disconnects later, at the end of
  // the test.
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

TEST(OdbcSmoke, WrongPasswordIsRefusedWithTheServersMessage) {
  REQUIRE_TEST_DB();
  Odbc o;
  QString err;
  EXPECT_FALSE(SQL_SUCCEEDED(o.Connect(TestEnv::ConnectionString(TestEnv::PgUser(), "not-the-password"), &err)));
  EXPECT_TRUE(err.contains("password authentication failed")) << err.toStdString();
}
