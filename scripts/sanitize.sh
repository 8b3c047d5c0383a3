#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into a separate folder (build-asan/, or
# $KEZ_ASAN_BUILD_DIR) and runs the whole test suite under them against a throwaway database, leak checking on.
# Not part of CI (the instrumented suite takes several times as long); run it before landing large changes.
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R framework
# (with arguments, only the test programs they choose are built).
# Every sanitizer report is written to $build/sanitizer-logs/; the script fails when a test
# fails or any report was written.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KEZ_ASAN_BUILD_DIR:-$top/build-asan}
jobs=${KEZ_JOBS:-$(nproc)}

bash "$top/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f "$build/build.ninja" ]; then
  # Through ccache as scripts/build.sh does, so that a second checkout reuses the instrumented objects.
  extra=()
  if command -v ccache >/dev/null && [ "${KEZ_CCACHE:-1}" = 1 ]; then
    extra=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON)
  fi
  # Line tables only: enough for the reports' stack traces, and a fraction of the disk full debug information
  # takes (tens of gigabytes for the whole tree).
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
    -DKEZ_BENCH=OFF "${extra[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
# With ctest arguments, only the programs the chosen tests run are built: every instrumented test program takes
# ~600 MB of disk. A test run through a script (not a program of the build) needs the whole tree.
targets=()
if [ $# -gt 0 ]; then
  # The chosen tests' names from ctest, their programs from the test files (ctest leaves out the command of a
  # program not built yet).
  mapfile -t targets < <(ctest --test-dir "$build" --show-only=json-v1 "$@" | python3 -c '
import json, pathlib, re, sys
build = sys.argv[1].rstrip("/") + "/"
programs = {}
for testfile in pathlib.Path(build).rglob("CTestTestfile.cmake"):
    for name, program in re.findall(r"add_test\(\[=\[(.*?)\]=\] \"([^\"]*)\"", testfile.read_text()):
        programs[name] = program
for test in json.load(sys.stdin)["tests"]:
    program = programs.get(test["name"], "")
    print(program[len(build):] if program.startswith(build) else "all")
' "$build" | sort -u)
  if printf '%s\n' "${targets[@]}" | grep -qx all; then targets=(); fi
fi
cmake --build "$build" -j "$jobs" ${targets[@]:+--target "${targets[@]}"}

logs=$build/sanitizer-logs
rm -rf "$logs"; mkdir -p "$logs"
# Leaks inside system libraries (the ODBC driver manager and driver, fontconfig, Qt's platform plugin) are theirs,
# not ours; scripts/sanitize.supp lists them.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_init_order=1:log_path=$logs/asan"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize.supp:print_suppressions=0:log_path=$logs/lsan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan"
start=$(date +%s)
status=0
KEZ_BUILD_DIR=$build bash "$top/scripts/with-test-db.sh" \
  ctest --test-dir "$build" --output-on-failure -j "${KEZ_TEST_JOBS:-$(nproc)}" "$@" || status=$?
echo "sanitize.sh: suite finished in $(( $(date +%s) - start )) s, ctest status $status"
reports=$(find "$logs" -type f | wc -l)
if [ "$reports" -gt 0 ]; then
  echo "sanitize.sh: $reports sanitizer report(s) in $logs:" >&2
  grep -h -E '^(SUMMARY|.*runtime error)' "$logs"/* | sort | uniq -c >&2 || true
  status=1
fi
exit $status
