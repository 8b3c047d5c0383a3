// bench_db_libpq_walk ROWS: the walk's query read through libpq alone in single-row mode, every field of every
// row taken as its text (PQgetvalue) and nothing kept: the least work a client can do for the rows that psql -At
// prints, the reference of the walk's CPU goal (bench_db_fetch runs it against psql).
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/DbWalk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_db_libpq_walk ROWS\n");
    return 2;
  }
  const long long Rows = std::atoll(argv[1]);
  const std::string Host = dbwalk::Env("KEZ_TEST_PGHOST").toStdString();
  const std::string Db = dbwalk::Env("KEZ_TEST_PGDB", "kez_test").toStdString();
  const std::string User = dbwalk::Env("KEZ_TEST_PGUSER", "kez_tester").toStdString();
  const std::string Password = dbwalk::Env("KEZ_TEST_PGPASSWORD").toStdString();
  const char* Keys[] = {"host", "dbname", "user", "password", nullptr};
  const char* Values[] = {Host.c_str(), Db.c_str(), User.c_str(), Password.c_str(), nullptr};
  PGconn* Conn = PQconnectdbParams(Keys, Values, 0);
  if (PQstatus(Conn) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(Conn));
    return 2;
  }
  if (!PQsendQuery(Conn, dbwalk::Query(Rows).c_str()) || !PQsetSingleRowMode(Conn)) {
    std::fprintf(stderr, "%s", PQerrorMessage(Conn));
    return 2;
  }
  long long Count = 0;
  size_t Chars = 0;
  bool Failed = false;
  while (PGresult* R = PQgetResult(Conn)) {
    const ExecStatusType S = PQresultStatus(R);
    if (S == PGRES_SINGLE_TUPLE) {
      const int Fields = PQnfields(R);
      for (int F = 0; F < Fields; ++F)
        if (!PQgetisnull(R, 0, F)) Chars += size_t(PQgetlength(R, 0, F)) + (PQgetvalue(R, 0, F)[0] != 0);
      ++Count;
    } else if (S != PGRES_TUPLES_OK) {
      std::fprintf(stderr, "%s", PQresultErrorMessage(R));
      Failed = true;
    }
    PQclear(R);
  }
  PQfinish(Conn);
  return Failed ? 2 : Count == Rows && Chars > 0 ? 0 : 1;
}
