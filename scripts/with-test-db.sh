#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster (schema and demo data loaded, a test login created)
# and stops the cluster on every exit path. The command sees KEZ_TEST_PGHOST and friends.
# Usage: scripts/with-test-db.sh COMMAND [ARGS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# A fresh private folder (mktemp makes it 0700); run as root, the server's account postgres may enter it too.
tmp=$(mktemp -d /tmp/kez-test.XXXXXX)
if [ "$(id -u)" -eq 0 ]; then chgrp postgres "$tmp" && chmod 750 "$tmp"; fi
data=$tmp/data; sock=$tmp/sock
# The print server's folder: run as root, its filters run as the user lp, who must reach it.
prn=$(mktemp -d /tmp/kez-print.XXXXXX)
if [ "$(id -u)" -eq 0 ]; then chgrp lp "$prn" && chmod 750 "$prn"; fi
cleanup() {
  bash "$top/scripts/printserver.sh" stop "$prn/cups" || true
  bash "$top/scripts/pgcluster.sh" stop "$data" "$sock" || true
  rm -rf "$tmp" "$prn"
}
trap cleanup EXIT INT TERM

# A throwaway cluster: removed on exit, so it runs without the crash safety of a kept one.
bash "$top/scripts/pgcluster.sh" init --throwaway "$data" "$sock"
bash "$top/scripts/pgcluster.sh" start "$data" "$sock"
export KEZ_TEST_PGHOST=$sock KEZ_TEST_PGDB=kez_test KEZ_TEST_PGUSER=kez_tester KEZ_TEST_PGPASSWORD=kez_tester_pw
export KEZ_TEST_PGDATA=$data
bash "$top/scripts/load-db.sh" "$sock" kez_test
# The schema lets only its own groups connect; the framework's tests also connect with login roles they make
# themselves (passwords that need quoting), which belong to no group.
bash "$top/scripts/pgcluster.sh" psql "$data" "$sock" -d postgres \
  -c "DO \$\$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='kez_tester') THEN CREATE ROLE kez_tester LOGIN PASSWORD 'kez_tester_pw'; END IF; END\$\$;" \
  -c "GRANT ALL PRIVILEGES ON DATABASE kez_test TO kez_tester;" \
  -c "GRANT CONNECT ON DATABASE kez_test TO PUBLIC;"
bash "$top/scripts/pgcluster.sh" psql "$data" "$sock" -d kez_test -f "$top/scripts/grant-all.sql"
# A print server of the tests' own with a PDF printer (scripts/printserver.sh), which the printing tests point
# themselves at (KEZ_TEST_CUPS_SERVER; KEZ_PRINT_OUT is where its printed jobs land). Every other test finds no print
# server (CUPS_SERVER names a socket where none is): no test sees or prints on the machine's own printers.
prn_env=$(bash "$top/scripts/printserver.sh" start "$prn/cups")
while IFS= read -r line; do export "${line?}"; done <<< "$prn_env"
export CUPS_SERVER=$prn/no-print-server.sock
# A test that needs a tool (poppler-utils, LibreOffice, python3-openpyxl) fails where it is missing, as one that needs
# the database does (KEZ_REQUIRE_DB); outside this script it is skipped.
export KEZ_REQUIRE_TOOLS=1
# The verification switch (framework/rtl/Verification.h): every fast path checked by its plain one; KEZ_VERIFY=0 turns
# it off (to time the fast paths alone).
export KEZ_REQUIRE_DB=1 QT_QPA_PLATFORM=offscreen KEZ_VERIFY=${KEZ_VERIFY:-1}
"$@"
