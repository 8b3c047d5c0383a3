#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Qt's offscreen platform against a throwaway
# PostgreSQL cluster that holds the schema and the demo data (stopped on every exit path).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh
# The benchmarks are no part of the default build; building them here keeps them compiling.
bash scripts/build.sh benches
build=${KEZ_BUILD_DIR:-$top/build}
bash scripts/with-test-db.sh ctest --test-dir "$build" --output-on-failure -j "${KEZ_TEST_JOBS:-$(nproc)}"
