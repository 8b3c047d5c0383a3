#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL cluster with the schema and demo data,
# runs every test under Qt's offscreen platform, and stops the cluster on every exit path.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

bash scripts/install-deps.sh
bash scripts/build.sh
build=${KEZ_BUILD_DIR:-$top/build}

tmp=$(mktemp -d /tmp/kez-test.XXXXXX)
chmod 755 "$tmp"
data=$tmp/data; sock=$tmp/sock
cleanup() {
  bash "$top/scripts/pgcluster.sh" stop "$data" "$sock" || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

bash scripts/pgcluster.sh init "$data" "$sock"
bash scripts/pgcluster.sh start "$data" "$sock"
export KEZ_TEST_PGHOST=$sock KEZ_TEST_PGDB=kez_test KEZ_TEST_PGUSER=kez_tester KEZ_TEST_PGPASSWORD=kez_tester_pw
bash scripts/load-db.sh "$sock" kez_test
bash scripts/pgcluster.sh psql "$data" "$sock" -d postgres \
  -c "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='kez_tester') THEN CREATE ROLE kez_tester LOGIN PASSWORD 'kez_tester_pw'; END IF; END\$\$;" \
  -c "GRANT ALL PRIVILEGES ON DATABASE kez_test TO kez_tester;"
bash scripts/pgcluster.sh psql "$data" "$sock" -d kez_test -f scripts/grant-all.sql

export KEZ_REQUIRE_DB=1 QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "${KEZ_TEST_JOBS:-$(nproc)}"
