#!/usr/bin/env bash
# The upgrade path of the shop's database (scripts/kez-erp-db), on the tests' cluster (scripts/with-test-db.sh; run
# alone, it starts one):
#   - a database made by `create` has the schema of resources/db/schema.sql and its reference rows;
#   - the database of every earlier release (tests/data/db-releases/) upgraded ends byte-identical to a new one in
#     pg_dump --schema-only (grants included), keeps every row of every table it had (count and checksum; columns a
#     migration names in a "-- changes column:" line aside), has its kept rests filled, and a second upgrade
#     changes nothing;
#   - a changed applied migration, a failing migration, a database newer than the program, one holding no schema and
#     a migration that loses a column's values are each refused or caught, the database left as it was.
# Prints the time of each upgrade, and of one over 50,000 shift records.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
if [ -z "${KEZ_TEST_PGHOST:-}" ]; then
  exec bash "$top/scripts/with-test-db.sh" bash "$0" "$@"
fi
export PGHOST=$KEZ_TEST_PGHOST PGUSER=postgres LC_ALL=C.UTF-8 PGOPTIONS='-c client_min_messages=warning'
unset LANG LC_MESSAGES PGDATABASE
tool=$top/scripts/kez-erp-db
run=$$  # databases of this run: kez_up<pid>_...
migrations=$top/resources/db/migrations
fixtures=$top/tests/data/db-releases

# Each earlier release's database and the first migration it lacks. A new migration needs a line here, with the
# fixture of the release before it (tests/scripts/db/make-release-fixture.sh makes it).
releases=(
  "release-1-7fa50c4e.sql 0002_stamp_refusal_large_objects.sql"
  "release-2-00585dd9.sql 0003_time_sheet_month_lock.sql"
  "release-3-d63698f3.sql 0004_kept_rests.sql"
  "release-4-367b9ef2.sql 0005_no_notifications.sql"
)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
sql() { local db=$1; shift; PGDATABASE=$db psql -X -q -v ON_ERROR_STOP=1 "$@"; }
dbs=()
new_db() {
  sql postgres -v db="$1" >/dev/null <<'SQL'
DROP DATABASE IF EXISTS :"db" WITH (FORCE);
CREATE DATABASE :"db" TEMPLATE template0;
REVOKE ALL ON DATABASE :"db" FROM PUBLIC;
SQL
  dbs+=("$1")
}
# A release's database, loaded in one transaction that first holds the cluster's roles: the older schemas change
# group roles without taking their turn, and other tests load databases on the same cluster meanwhile.
load_fixture() {
  sql "$1" -1 -c "LOCK TABLE pg_catalog.pg_authid, pg_catalog.pg_auth_members IN SHARE ROW EXCLUSIVE MODE" \
    -f "$fixtures/$2" >/dev/null
}
tmp=$(mktemp -d)
cleanup() {
  local db
  for db in "${dbs[@]}"; do sql postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

schema_of() { pg_dump --schema-only --restrict-key=kez -d "$1" "${@:2}"; }
whole_of() { pg_dump --restrict-key=kez -d "$1"; }

# Every table's row count and checksum, one line each ("table|rows|md5"), in order of the rows' text, without the
# columns named (schema.table.column, comma-separated) and without the upgrade's own history.
rows_of() {
  sql "$1" -At -v skip="{${2:-}}" <<'SQL'
SELECT format('SELECT %L, count(*), md5(coalesce(string_agg(r::text, E''\n'' ORDER BY r::text), '''')) FROM (SELECT %s FROM %s) r',
              c.oid::regclass::text, string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum), c.oid::regclass::text)
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'kez_release')
  AND n.nspname NOT LIKE 'pg\_%'
  AND NOT (n.nspname || '.' || c.relname || '.' || a.attname) = ANY (:'skip'::text[])
GROUP BY c.oid ORDER BY c.oid::regclass::text
\gexec
SQL
}

# The columns that the migrations from FIRST on change by design ("-- changes column: schema.table.column").
changed_columns() {
  local share=$1 first=$2 f
  for f in "$share"/migrations/*.sql; do
    [[ ${f##*/} < $first ]] && continue
    sed -n 's/^-- changes column: *//p' "$f"
  done | paste -sd, -
}

# Whether the rows of database $1 kept what $2 (rows_of before the upgrade) held; a table the upgrade made is
# not compared.
rows_kept() {
  local after
  after=$(rows_of "$1" "$3")
  diff <(printf '%s\n' "$2") <(printf '%s\n' "$after" | grep -F -f <(printf '%s\n' "$2" | cut -d'|' -f1 | sed 's/$/|/') ) \
    >"$tmp/rows.diff"
}

# ---- a new database: the migrations make what schema.sql makes ----------------------------------------------------
sql postgres -c "DROP DATABASE IF EXISTS kez_up${run}_new WITH (FORCE)" >/dev/null
dbs+=(kez_up${run}_new)
"$tool" create kez_up${run}_new >/dev/null || fail "create kez_up${run}_new"
schema_of kez_up${run}_new >"$tmp/new.schema"
new_db kez_up${run}_schema
sql kez_up${run}_schema -f "$top/resources/db/schema.sql" >/dev/null
if diff <(schema_of kez_up${run}_schema) <(schema_of kez_up${run}_new --exclude-schema=kez_release) >"$tmp/d"; then
  ok "create makes the schema of schema.sql"
else
  fail "create differs from schema.sql (write the change as a migration):"; head -n 40 "$tmp/d"
fi
if diff <(pg_dump --data-only --restrict-key=kez -d kez_up${run}_schema 2>/dev/null) \
        <(pg_dump --data-only --restrict-key=kez --exclude-schema=kez_release -d kez_up${run}_new 2>/dev/null) >"$tmp/d"; then
  ok "create puts in the reference rows of schema.sql"
else
  fail "create's reference rows differ from schema.sql's:"; head -n 20 "$tmp/d"
fi
# A database loaded from schema.sql (./run.sh, the tests' cluster) has every migration without their record: the
# upgrade records them and changes nothing else.
out=$("$tool" upgrade kez_up${run}_schema 2>&1) || fail "upgrade of a database of schema.sql: $out"
if diff "$tmp/new.schema" <(schema_of kez_up${run}_schema) >"$tmp/d"; then ok "a database of schema.sql upgraded is a new one"
else fail "a database of schema.sql upgraded differs from a new one:"; head -n 20 "$tmp/d"; fi
if "$tool" create kez_up${run}_new >"$tmp/out" 2>&1; then fail "create of an existing database succeeded"; fi
grep -q "exists already" "$tmp/out" || fail "create of an existing database: $(cat "$tmp/out")"

# ---- the table above covers every migration and every fixture -----------------------------------------------------
listed=$(printf '%s\n' "${releases[@]}" | cut -d' ' -f2 | sort)
have=$(cd "$migrations" && ls ./*.sql | sed 's|^\./||' | sed 1d | sort)
if [ "$listed" = "$have" ]; then ok "every migration has the database of the release before it"; else
  fail "migrations and the upgrade test's releases differ (a new migration needs its release's fixture here):"
  diff <(echo "$listed") <(echo "$have") || true
fi
for f in "$fixtures"/*.sql; do
  printf '%s\n' "${releases[@]}" | grep -q "^${f##*/} " || fail "fixture ${f##*/} is in no line of the releases table"
done

# ---- every earlier release upgraded ----------------------------------------------------------------------------------
for line in "${releases[@]}"; do
  read -r fixture lacks <<<"$line"
  db=${fixture#release-}; db=kez_up${run}_r${db%%-*}
  new_db "$db"
  load_fixture "$db" $fixture
  skip=$(changed_columns "$top/resources/db" "$lacks")
  before=$(rows_of "$db" "$skip")
  status=$("$tool" status "$db") || fail "$fixture: status failed"
  grep -q "upgrade due" <<<"$status" && grep -q "^  $lacks$" <<<"$status" ||
    fail "$fixture: status does not say that $lacks is due: $status"
  if out=$("$tool" upgrade "$db" 2>&1); then
    echo "time: $fixture (demo data): $(grep -o '([0-9]* migrations, [0-9.]* s)' <<<"$out")"
  else
    fail "$fixture: upgrade failed: $out"; continue
  fi
  if diff "$tmp/new.schema" <(schema_of "$db") >"$tmp/d"; then ok "$fixture upgraded has the new schema"; else
    fail "$fixture upgraded differs from a new database:"; head -n 40 "$tmp/d"
  fi
  if rows_kept "$db" "$before" "$skip"; then
    ok "$fixture: every row kept ($(awk -F'|' '{n += $2} END {print n}' <<<"$before") rows in $(wc -l <<<"$before") tables)"
  else
    fail "$fixture: rows changed by the upgrade:"; head -n 20 "$tmp/rows.diff"
  fi
  # The kept rests agree with the history they were computed from: received - used - reserved and not yet used.
  wrong=$(sql "$db" -At <<'SQL'
WITH line AS (
  SELECT id_ii, id_app_spec, greatest(sum(r) - sum(u), 0) AS open
  FROM (SELECT so.id_gds AS id_ii, so.id_app_spec, so.cnt_gds AS r, 0::numeric AS u FROM stk_stocks.spec_out so
        WHERE so.id_app_spec IS NOT NULL
        UNION ALL SELECT sgu.id_gds_use, s.id_doc_item, 0, sgu.f_qty_use::numeric FROM accounts_dep.smena_gds_use sgu
        JOIN accounts_dep.smena s ON s.id = sgu.id_smena WHERE s.id_doc_item IS NOT NULL) h GROUP BY 1, 2)
SELECT count(*) FROM cmn_inventory_items.inventory_items i
WHERE stk_stocks.get_free_qty(i.id) IS DISTINCT FROM greatest(
  coalesce((SELECT sum(s.count) FROM stk_stocks.stock s WHERE s.id_ii = i.id), 0)
  - coalesce((SELECT sum(u.f_qty_use)::numeric FROM accounts_dep.smena_gds_use u WHERE u.id_gds_use = i.id), 0)
  - coalesce((SELECT sum(l.open) FROM line l WHERE l.id_ii = i.id), 0), 0)
SQL
  )
  stocked=$(sql "$db" -At -c "SELECT count(*) FROM stk_stocks.ii_rest WHERE received > 0")
  if [ "$wrong" = 0 ] && [ "$stocked" -gt 0 ]; then ok "$fixture: kept rests agree with the history"; else
    fail "$fixture: $wrong items' free rest differs from the history ($stocked kept rows with stock)"
  fi
  whole_of "$db" >"$tmp/once"
  out=$("$tool" upgrade "$db" 2>&1) || fail "$fixture: second upgrade failed: $out"
  grep -q "nothing to do" <<<"$out" || fail "$fixture: second upgrade said: $out"
  whole_of "$db" | diff -q "$tmp/once" - >/dev/null && ok "$fixture: a second upgrade changes nothing" ||
    fail "$fixture: a second upgrade changed the database"
done

# ---- refusals: the database stays as it was ------------------------------------------------------------------------
# A copy of the migrations folder with a change in it, used through KEZ_ERP_DB_SHARE.
share_with() {
  rm -rf "$tmp/share"; mkdir -p "$tmp/share"; cp -r "$top/resources/db/migrations" "$tmp/share/"
  if [ -n "${1:-}" ]; then printf '%s\n' "$2" >>"$tmp/share/migrations/$1"; fi
}
# refused CASE DB WANT [KEZ_ERP_DB_SHARE]: upgrade refused with WANT in its message, nothing of DB changed.
refused() {
  local case=$1 db=$2 want=$3 share=${4:-} out
  whole_of "$db" >"$tmp/before"
  if out=$(KEZ_ERP_DB_SHARE=$share "$tool" upgrade "$db" 2>&1); then fail "$case: upgrade succeeded: $out"; return; fi
  grep -qF -- "$want" <<<"$out" || { fail "$case: the message does not say \"$want\": $out"; return; }
  whole_of "$db" | diff -q "$tmp/before" - >/dev/null && ok "$case: refused, database unchanged" ||
    fail "$case: refused, but the database changed"
}

new_db kez_up${run}_refuse
load_fixture kez_up${run}_refuse release-2-00585dd9.sql
share_with 0004_kept_rests.sql "CREATE TABLE public.half_done (a integer);
SELECT 1 / (SELECT count(*) - count(*) FROM accounts_dep.smena);"
refused "a failing migration" kez_up${run}_refuse "0004_kept_rests.sql, line $(wc -l <"$tmp/share/migrations/0004_kept_rests.sql")" "$tmp/share"
grep -q "made before releases were recorded" <<<"$("$tool" status kez_up${run}_refuse)" ||
  fail "a failing migration: the found migrations were recorded"

"$tool" upgrade kez_up${run}_refuse >/dev/null
share_with 0003_time_sheet_month_lock.sql "-- a comment added after release"
refused "a migration changed after it was applied" kez_up${run}_refuse "0003_time_sheet_month_lock.sql was changed after" "$tmp/share"
out=$(KEZ_ERP_DB_SHARE=$tmp/share "$tool" status kez_up${run}_refuse 2>&1) && fail "status of a changed migration succeeded: $out"

share_with
printf 'CREATE TABLE public.later (a integer);\n' >"$tmp/share/migrations/0099_later.sql"
mv "$tmp/share/migrations/0099_later.sql" "$tmp/share/migrations/$(printf '%04d' $(( $(ls "$migrations" | wc -l) + 1 )))_later.sql"
KEZ_ERP_DB_SHARE=$tmp/share "$tool" upgrade kez_up${run}_refuse >/dev/null || fail "upgrade with a later migration failed"
refused "a database newer than the program" kez_up${run}_refuse "is newer than this program"

share_with
printf 'CREATE TABLE public.later (a integer);\nCOMMIT;\n' >"$tmp/share/migrations/$(printf '%04d' $(( $(ls "$migrations" | wc -l) + 1 )))_commits.sql"
refused "a migration with a transaction of its own" kez_up${run}_r4 "holds no transaction commands" "$tmp/share"

new_db kez_up${run}_empty
refused "a database with no schema" kez_up${run}_empty "holds no KEZ.ERP schema"

# A migration that loses a column's values is caught by the row comparison, unless its file names the column.
for named in no yes; do
  db=kez_up${run}_lossy_$named
  new_db "$db"
  load_fixture "$db" release-4-367b9ef2.sql
  share_with 0005_no_notifications.sql "UPDATE accounts_dep.norm SET prize = 0;"
  [ "$named" = yes ] && sed -i '1i -- changes column: accounts_dep.norm.prize' "$tmp/share/migrations/0005_no_notifications.sql"
  skip=$(changed_columns "$tmp/share" 0005)
  before=$(rows_of "$db" "$skip")
  KEZ_ERP_DB_SHARE=$tmp/share "$tool" upgrade "$db" >/dev/null || fail "lossy migration ($named): upgrade failed"
  if rows_kept "$db" "$before" "$skip"; then kept=yes; else kept=no; fi
  if [ "$named" = no ] && [ "$kept" = yes ]; then fail "a migration that zeroed accounts_dep.norm.prize went unseen"; fi
  if [ "$named" = yes ] && [ "$kept" = no ]; then fail "a column named as changed still counted:"; cat "$tmp/rows.diff"; fi
done
ok "a migration that loses a column's values is caught unless it names the column"

# ---- 50,000 shift records --------------------------------------------------------------------------------------
new_db kez_up${run}_big
load_fixture kez_up${run}_big release-1-7fa50c4e.sql
sql kez_up${run}_big >/dev/null <<'SQL'
-- Copies of the demo's records with their material use, a day later each round, up to 50,000 records.
CREATE TEMP TABLE src AS
  SELECT s.*, (SELECT max(id) FROM accounts_dep.smena) + row_number() OVER (ORDER BY g, s.id) AS new_id, g
  FROM accounts_dep.smena s, generate_series(1, 50000 / (SELECT count(*) FROM accounts_dep.smena) + 1) g;
DELETE FROM src WHERE new_id > (SELECT max(id) FROM accounts_dep.smena) + 50000 - (SELECT count(*) FROM accounts_dep.smena);
INSERT INTO accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, ok, vvod, color,
                                id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
SELECT new_id, data + g::integer, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, ok, vvod, color, id_doc,
       id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use FROM src;
INSERT INTO accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use, id_cons_use)
SELECT src.new_id, u.id_gds_use, u.f_qty_use, u.id_cons_use FROM src JOIN accounts_dep.smena_gds_use u ON u.id_smena = src.id;
SELECT setval(pg_get_serial_sequence('accounts_dep.smena', 'id'), (SELECT max(id) FROM accounts_dep.smena));
SQL
records=$(sql kez_up${run}_big -At -c "SELECT count(*) FROM accounts_dep.smena")
before=$(rows_of kez_up${run}_big)
if out=$("$tool" upgrade kez_up${run}_big 2>&1); then
  echo "time: release-1-7fa50c4e.sql with $records shift records: $(grep -o '([0-9]* migrations, [0-9.]* s)' <<<"$out")"
else
  fail "upgrade of $records shift records failed: $out"
fi
rows_kept kez_up${run}_big "$before" "" && ok "$records shift records kept" || fail "rows of the big database changed"

echo "failures: $failures"
[ "$failures" -eq 0 ]
