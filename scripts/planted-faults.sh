#!/usr/bin/env bash
# Plants the faults of tests/planted-faults.txt one at a time in a clone of HEAD (commit first: the working
# tree's changes are not in the clone), rebuilds the programs each names, runs their tests and says CAUGHT or
# MISSED; the last line counts the caught ones. Not part of CI: a run of the whole list takes about half an hour.
#   scripts/planted-faults.sh                      every fault, 3 jobs
#   scripts/planted-faults.sh --only id1,id2       some of them
#   KEZ_MUTANTS=/path/to/mutants KEZ_JOBS=2 scripts/planted-faults.sh
#   KEZ_DB_DRIVER=libpq scripts/planted-faults.sh  the libpq driver's faults (tests/planted-faults-libpq.txt) on the
#                                                  default build, in $TMPDIR/kez-mutants-libpq/
#   KEZ_DB_DRIVER=odbc scripts/planted-faults.sh   the ODBC driver's faults (tests/planted-faults-odbc.txt) on a build
#                                                  configured for it, in $TMPDIR/kez-mutants-odbc/
# The clone and its build stay in $TMPDIR/kez-mutants/<commit>/ (reused by the next run of the same commit);
# mutants.log there holds every build's and test run's output.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tool=${KEZ_MUTANTS:-/work/shared/tools/mutants}
if [ ! -x "$tool" ]; then
  echo "planted-faults.sh: the planting tool $tool is missing (set KEZ_MUTANTS)" >&2
  exit 2
fi
cd "$top"
case ${KEZ_DB_DRIVER:-} in
  libpq | odbc)
    export KEZ_CMAKE_ARGS="-DKEZ_DB_DRIVER=$KEZ_DB_DRIVER ${KEZ_CMAKE_ARGS:-}"
    exec "$tool" "tests/planted-faults-$KEZ_DB_DRIVER.txt" --checkout "$top" \
      --work "${TMPDIR:-/tmp}/kez-mutants-$KEZ_DB_DRIVER" --jobs "${KEZ_JOBS:-3}" "$@" ;;
  "") ;;
  *) echo "planted-faults.sh: KEZ_DB_DRIVER must be libpq or odbc" >&2; exit 2 ;;
esac
exec "$tool" tests/planted-faults.txt --checkout "$top" --jobs "${KEZ_JOBS:-3}" "$@"
