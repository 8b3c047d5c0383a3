// bench_db_driver_alone [--unbound | --kept] ROWS: the floor of bench_db_walk under the ODBC driver. Connects with
// the driver options the data layer sets (rows streamed from the server in blocks of 4096), runs the walk's query
// and fetches every row in rowsets of 1024 with the columns bound as the data layer binds them (integers as
// 64-bit integers, the date as a struct, texts and numbers as UTF-8 text), or with --unbound no column bound at
// all, keeping nothing: what the driver alone costs, without our layers, for bench_db_fetch to set against psql.
// With --kept it also does the least that a data set which holds its rows and hands each field over as a string
// must do on top of the driver: each value copied once into memory that grows with the rows (a length and the
// bytes as fetched), and after the fetch every value of every row made into a String (decimal digits for the
// integers, dd.mm.yyyy for the date, the text decoded from UTF-8): the floor of the walk above the driver.
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/DbWalk.h"

int main(int argc, char** argv) {
  const bool Unbound = argc == 3 && std::strcmp(argv[1], "--unbound") == 0;
  const bool Kept = argc == 3 && std::strcmp(argv[1], "--kept") == 0;
  if (argc != 2 && !Unbound && !Kept) {
    std::fprintf(stderr, "usage: bench_db_driver_alone [--unbound | --kept] ROWS\n");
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
  // id, s_name, num, d_date, amount (a numeric comes as text).
  const SQLSMALLINT Types[dbwalk::QueryColumns] = {SQL_C_SBIGINT, SQL_C_CHAR, SQL_C_SBIGINT, SQL_C_TYPE_DATE,
                                                   SQL_C_CHAR};
  const SQLLEN Widths[dbwalk::QueryColumns] = {8, 254 * 4 + 1, 8, sizeof(SQL_DATE_STRUCT), 41};
  std::vector<std::vector<char>> Bufs(dbwalk::QueryColumns);
  std::vector<std::vector<SQLLEN>> Inds(dbwalk::QueryColumns, std::vector<SQLLEN>(RowsetSize));
  for (int C = 0; C < dbwalk::QueryColumns && !Unbound; ++C) {
    Bufs[size_t(C)].resize(size_t(Widths[C]) * RowsetSize);
    if (!SQL_SUCCEEDED(SQLBindCol(St, SQLUSMALLINT(C + 1), Types[C], Bufs[size_t(C)].data(), Widths[C],
                                  Inds[size_t(C)].data())))
      return Failed(SQL_HANDLE_STMT, St, "SQLBindCol");
  }
  long long Count = 0;
  // --kept: the values in chunks of 1 MB that never move, each a 16-bit length (0xFFFF for a null) and its bytes.
  constexpr size_t Chunk = 1 << 20;
  std::vector<std::unique_ptr<char[]>> Chunks;
  std::vector<size_t> Used;
  auto Keep = [&](const void* P, unsigned short Len) {
    if (Chunks.empty() || Used.back() + 2 + (Len == 0xFFFF ? 0 : Len) > Chunk) {
      Chunks.emplace_back(new char[Chunk]);
      Used.push_back(0);
    }
    char* At = Chunks.back().get() + Used.back();
    std::memcpy(At, &Len, 2);
    if (Len != 0xFFFF) std::memcpy(At + 2, P, Len);
    Used.back() += 2 + (Len == 0xFFFF ? 0 : Len);
  };
  for (;;) {
    const SQLRETURN Rc = SQLFetch(St);
    if (Rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(Rc)) return Failed(SQL_HANDLE_STMT, St, "SQLFetch");
    if (Kept)
      for (SQLULEN R = 0; R < Fetched; ++R)
        for (int C = 0; C < dbwalk::QueryColumns; ++C) {
          const SQLLEN Ind = Inds[size_t(C)][R];
          const char* Cell = Bufs[size_t(C)].data() + size_t(Widths[C]) * R;
          if (Ind == SQL_NULL_DATA)
            Keep(nullptr, 0xFFFF);
          else
            Keep(Cell, Types[C] == SQL_C_CHAR ? (unsigned short)Ind : (unsigned short)Widths[C]);
        }
    Count += (long long)Fetched;
  }
  if (Kept) {
    // Every field of every row as a String, in the order a walk reads them.
    size_t Chars = 0;
    int C = 0;
    for (size_t K = 0; K < Chunks.size(); ++K)
      for (size_t At = 0; At < Used[K];) {
        const char* P = Chunks[K].get() + At;
        unsigned short Len;
        std::memcpy(&Len, P, 2);
        At += 2 + (Len == 0xFFFF ? 0 : Len);
        String S;
        if (Len != 0xFFFF) {
          if (Types[C] == SQL_C_SBIGINT) {
            SQLBIGINT V;
            std::memcpy(&V, P + 2, sizeof V);
            S = String::number(V);
          } else if (Types[C] == SQL_C_TYPE_DATE) {
            SQL_DATE_STRUCT D;
            std::memcpy(&D, P + 2, sizeof D);
            char16_t T[10] = {char16_t(u'0' + D.day / 10), char16_t(u'0' + D.day % 10), u'.',
                              char16_t(u'0' + D.month / 10), char16_t(u'0' + D.month % 10), u'.',
                              char16_t(u'0' + D.year / 1000), char16_t(u'0' + D.year / 100 % 10),
                              char16_t(u'0' + D.year / 10 % 10), char16_t(u'0' + D.year % 10)};
            S = String(reinterpret_cast<const QChar*>(T), 10);
          } else {
            S = String::fromUtf8(P + 2, Len);
          }
        }
        Chars += size_t(S.size());
        C = (C + 1) % dbwalk::QueryColumns;
      }
    if (Chars == 0) return 1;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, St);
  SQLDisconnect(Dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, Env);
  return Count == Rows ? 0 : 1;
}
