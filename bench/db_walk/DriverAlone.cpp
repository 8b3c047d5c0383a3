// bench_db_driver_alone [--unbound] ROWS: the floor of bench_db_walk under the ODBC driver. Connects with the
// driver options the data layer sets (rows streamed from the server in blocks of 4096), runs the walk's query
// and fetches every row in rowsets of 1024 with the columns bound as the data layer binds them (integers as
// 64-bit integers, the date and the timestamp as structs, texts and numbers as UTF-8 text), or with --unbound no
// column bound at all, keeping nothing: what the driver alone costs, without our layers, for bench_db_fetch to
// set against psql.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/DbWalk.h"

int main(int argc, char** argv) {
  const bool Unbound = argc == 3 && std::strcmp(argv[1], "--unbound") == 0;
  if (argc != 2 && !Unbound) {
    std::fprintf(stderr, "usage: bench_db_driver_alone [--unbound] ROWS\n");
    return 2;
  }
  const long long Rows = std::atoll(argv[argc - 1]);
  TOdbcConnectionString Cs = TOdbcConnectionString::Parse(dbwalk::ConnectionString());
  Cs.SetValue("UseDeclareFetch", "1");
  Cs.SetValue("Fetch", "4096");
  Cs.SetValue("LFConversion", "0");
  const std::string Text = Cs.Text().toStdString();
  const std::string Sql = dbwalk::Query(Rows);
  SQLHENV Env = SQL_NULL_HENV;
  SQLHDBC Dbc = SQL_NULL_HDBC;
  SQLHSTMT St = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env);
  SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc);
  auto Failed = [](SQLSMALLINT Type, SQLHANDLE H, const char* What) {
    SQLCHAR State[6] = {}, Message[512] = {};
    SQLINTEGER Native = 0;
    SQLSMALLINT Length = 0;
    SQLGetDiagRec(Type, H, 1, State, &Native, Message, sizeof Message, &Length);
    std::fprintf(stderr, "%s: %s %s\n", What, State, Message);
    return 2;
  };
  if (!SQL_SUCCEEDED(SQLDriverConnect(Dbc, nullptr, (SQLCHAR*)Text.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT)))
    return Failed(SQL_HANDLE_DBC, Dbc, "SQLDriverConnect");
  SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &St);
  if (!SQL_SUCCEEDED(SQLExecDirect(St, (SQLCHAR*)Sql.c_str(), SQL_NTS))) return Failed(SQL_HANDLE_STMT, St, "SQLExecDirect");
  constexpr SQLULEN RowsetSize = 1024;
  SQLULEN Fetched = 0;
  SQLSetStmtAttr(St, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  SQLSetStmtAttr(St, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(RowsetSize), 0);
  SQLSetStmtAttr(St, SQL_ATTR_ROWS_FETCHED_PTR, &Fetched, 0);
  // id, s_caption, id_department, d_date, d_datetime, cnt, price, accept (a text under BoolsAsChar).
  const SQLSMALLINT Types[dbwalk::QueryColumns] = {SQL_C_SBIGINT,     SQL_C_CHAR,           SQL_C_SBIGINT,
                                                   SQL_C_TYPE_DATE,   SQL_C_TYPE_TIMESTAMP, SQL_C_CHAR,
                                                   SQL_C_CHAR,        SQL_C_CHAR};
  const SQLLEN Widths[dbwalk::QueryColumns] = {8, 254 * 4 + 1, 8, sizeof(SQL_DATE_STRUCT), sizeof(SQL_TIMESTAMP_STRUCT),
                                               41, 41, 5 * 4 + 1};
  std::vector<std::vector<char>> Bufs(dbwalk::QueryColumns);
  std::vector<std::vector<SQLLEN>> Inds(dbwalk::QueryColumns, std::vector<SQLLEN>(RowsetSize));
  for (int C = 0; C < dbwalk::QueryColumns && !Unbound; ++C) {
    Bufs[size_t(C)].resize(size_t(Widths[C]) * RowsetSize);
    if (!SQL_SUCCEEDED(SQLBindCol(St, SQLUSMALLINT(C + 1), Types[C], Bufs[size_t(C)].data(), Widths[C],
                                  Inds[size_t(C)].data())))
      return Failed(SQL_HANDLE_STMT, St, "SQLBindCol");
  }
  long long Count = 0;
  for (;;) {
    const SQLRETURN Rc = SQLFetch(St);
    if (Rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(Rc)) return Failed(SQL_HANDLE_STMT, St, "SQLFetch");
    Count += (long long)Fetched;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, St);
  SQLDisconnect(Dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, Env);
  return Count == Rows ? 0 : 1;
}
