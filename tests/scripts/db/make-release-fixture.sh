#!/usr/bin/env bash
# Makes the fixture of a database as an earlier release of this repository left it, for the upgrade test
# (tests/scripts/db/upgrade.sh): the release's own schema.sql, then the rows its demo data stored (a data-only dump,
# triggers off while they load, so that the rows go in as they were and nothing is computed again).
# Loading the schema script itself, rather than a dump of it, gives the catalog exactly as the release made it.
#
# Usage: tests/scripts/db/make-release-fixture.sh COMMIT OUT.sql
#   COMMIT  a commit of the main line (git log --first-parent -- resources/db/)
# Runs as the superuser of the cluster libpq's variables name (PGHOST ...), or of the tests' cluster
# (KEZ_TEST_PGHOST); makes and drops a database of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
[ $# -eq 2 ] || { echo "usage: make-release-fixture.sh COMMIT OUT.sql" >&2; exit 2; }
commit=$1; out=$2
export PGHOST=${PGHOST:-${KEZ_TEST_PGHOST:-}} PGUSER=${PGUSER:-postgres}
db=kez_fixture_$$
psql_su() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }
tmp=$(mktemp -d)
trap 'psql_su -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT

git -C "$top" show "$commit:resources/db/schema.sql" >"$tmp/schema.sql"
git -C "$top" show "$commit:resources/db/demo.sql" >"$tmp/demo.sql"
stamp=$(TZ=UTC git -C "$top" log -1 --date=format-local:'%Y%m%d %H %M %S' --format=%cd "$commit")
read -r day h m s <<<"$stamp"
psql_su -d postgres -c "CREATE DATABASE $db TEMPLATE template0" >/dev/null
psql_su -d "$db" -f "$tmp/schema.sql" >/dev/null
psql_su -d "$db" -f "$tmp/demo.sql" >/dev/null
# The stamp a client of the release would have left, and brigades of records not yet divided among their workers
# (the demo has none), so that every table of the shop holds rows.
psql_su -d "$db" -c "INSERT INTO public.version_stamp (d, t) VALUES ($day, $((10#$h * 3600 + 10#$m * 60 + 10#$s)))" \
  -c "INSERT INTO accounts_dep.person_temp (id_smena, id_person)
      SELECT s.id, p.id FROM (SELECT * FROM accounts_dep.smena WHERE ok <> 'ok' ORDER BY id LIMIT 20) s
      JOIN cmn_contractor.person p ON p.id IN (s.w_id % 12 + 5, (s.w_id + 5) % 12 + 5) AND p.id <> s.w_id"

tables=$(psql_su -d "$db" -At -c "SELECT string_agg(c.oid::regclass::text, ', ' ORDER BY c.oid::regclass::text)
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'")
{
  echo "-- The database of release $(git -C "$top" log -1 --format='%h (%cd)' --date=short "$commit"): its schema.sql,"
  echo "-- then the rows of its demo data. Made by tests/scripts/db/make-release-fixture.sh; loaded by the superuser."
  echo
  cat "$tmp/schema.sql"
  echo
  echo "-- The rows as stored: the reference rows the schema put in are among them."
  echo "TRUNCATE $tables;"
  # (It warns of the departments' circular keys: the triggers are off while the rows load.)
  pg_dump -d "$db" --data-only --disable-triggers --no-comments --restrict-key=kezfixture 2>/dev/null
} >"$out"
echo "$out: $(grep -c . "$out") lines"
