// bench_db_walk ROWS: connects as the test login, opens a TADOQuery over ROWS rows and reads every field of
// every record. A program of the data layers alone (no widgets, fonts or pictures), as a tool that only reads
// data would be; bench_db_fetch runs it against psql.
#include <cstdio>
#include <cstdlib>

#include "bench/DbWalk.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_db_walk ROWS\n");
    return 2;
  }
  return dbwalk::Walk(std::atoll(argv[1]));
}
