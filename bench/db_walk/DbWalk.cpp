// bench_db_walk [--phases] [--open-only | --fetch-only] ROWS: connects as the test login, opens a TADOQuery
// over ROWS rows and reads every field of every record as strings, or only opens the query, or only fetches the
// rows through the ODBC layer without keeping them; --phases prints each step's time to stderr. A program of the data layers
// alone (no widgets, fonts or pictures), as a tool that only reads data would be; bench_db_fetch runs it against
// psql.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/DbWalk.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--phases") == 0) {
    dbwalk::Phases = true;
    --argc;
    ++argv;
  }
  dbwalk::TWalkKind Kind = dbwalk::TWalkKind::Walk;
  if (argc == 3 && std::strcmp(argv[1], "--open-only") == 0) Kind = dbwalk::TWalkKind::OpenOnly;
  if (argc == 3 && std::strcmp(argv[1], "--fetch-only") == 0) Kind = dbwalk::TWalkKind::FetchOnly;
  if (argc < 2 || (argc == 3 && Kind == dbwalk::TWalkKind::Walk) || argc > 3) {
    std::fprintf(stderr, "usage: bench_db_walk [--phases] [--open-only | --fetch-only] ROWS\n");
    return 2;
  }
  return dbwalk::Walk(std::atoll(argv[argc - 1]), Kind);
}
