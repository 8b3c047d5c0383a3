#!/usr/bin/env bash
# The administrator's tool (scripts/kez-erp-db) beyond the upgrade: the staff's logins, the start-up account through
# scripts/start-account.sh, wrong usage and the administrator's language; on the tests' cluster
# (scripts/with-test-db.sh; run alone, it starts one).
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
if [ -z "${KEZ_TEST_PGHOST:-}" ]; then
  exec bash "$top/scripts/with-test-db.sh" bash "$0" "$@"
fi
export PGHOST=$KEZ_TEST_PGHOST PGUSER=postgres LC_ALL=C.UTF-8 PGOPTIONS='-c client_min_messages=warning'
unset LANG LC_MESSAGES PGDATABASE
tool=$top/scripts/kez-erp-db
db=kez_admin_$$
clerk="kez t \"o'clerk\" $$"   # quotes and a blank: the name reaches the server as data
start=kez_t_start_$$
tmp=$(mktemp -d)
su() { PGDATABASE=${PGDATABASE:-$db} psql -X -q -At -v ON_ERROR_STOP=1 "$@"; }
cleanup() {
  su -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
  for r in "$clerk" "$start"; do
    su -d postgres -v r="$r" >/dev/null 2>&1 <<<'DROP ROLE IF EXISTS :"r";' || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect CASE STATUS TEXT COMMAND...: the tool's exit status (any: not looked at) and a text of its output.
expect() {
  local case=$1 want=$2 text=$3 out rc=0
  shift 3
  out=$("$@" 2>&1) || rc=$?
  if [ "$want" != any ] && [ "$rc" -ne "$want" ]; then fail "$case: exit status $rc, not $want: $out"; return 0; fi
  grep -qF -- "$text" <<<"$out" || { fail "$case: the output does not say \"$text\": $out"; return 0; }
  echo "ok: $case"
}
groups_of() {
  su -d postgres -v r="$1" <<'SQL'
SELECT string_agg(g.rolname, ' ' ORDER BY g.rolname) || ' limit ' || min(l.rolconnlimit)
FROM pg_roles l JOIN pg_auth_members m ON m.member = l.oid JOIN pg_roles g ON g.oid = m.roleid WHERE l.rolname = :'r'
SQL
}

"$tool" create "$db" >/dev/null

# ---- logins -------------------------------------------------------------------------------------------------------
expect "a login added" 0 "added" bash -c 'printf "%s\n" "clerk-password-1" | "$0" add-login "$1" enter accept' "$tool" "$clerk"
[ "$(groups_of "$clerk")" = "kez_accept kez_enter kez_users limit 20" ] || fail "the login's groups: $(groups_of "$clerk")"
if PGUSER=$clerk PGPASSWORD=clerk-password-1 psql -X -q -At -d "$db" -c "SELECT 1" >/dev/null 2>&1; then
  echo "ok: the login logs in with its password"
else
  fail "the new login does not log in to $db"
fi
for c in "the same login again|1|exists already|$clerk|enter" \
         "an unknown group|1|unknown group postgres|kez_t_other_$$|postgres" \
         "a group as the login|1|is not a name for a login|kez_enter|enter"; do
  IFS='|' read -r case rc text name group <<<"$c"
  expect "$case" "$rc" "$text" bash -c 'printf "%s\n" "clerk-password-2" | "$0" add-login "$1" "$2"' "$tool" "$name" "$group"
done
[ -z "$(su -d postgres -c "SELECT 1 FROM pg_roles WHERE rolname = 'kez_t_other_$$'")" ] || fail "a refused login was made"
expect "a short password" 1 "8 characters" bash -c 'echo short | "$0" add-login kez_t_short_$$' "$tool"
expect "in Russian by the locale" 1 "уже есть" \
  env -u LC_ALL LANG=ru_RU.UTF-8 bash -c 'printf "%s\n" "clerk-password-2" | "$0" add-login "$1"' "$tool" "$clerk"

expect "a group is not removed" 1 "is not a name for a login" "$tool" remove-login kez_view
expect "postgres is not removed" 1 "is not a name for a login" "$tool" remove-login postgres
expect "a login removed" 0 "removed" "$tool" remove-login "$clerk"
[ -z "$(su -d postgres -v r="$clerk" <<<"SELECT 1 FROM pg_roles WHERE rolname = :'r'")" ] || fail "the removed login is there"
expect "a login that is not there" 1 "no login" "$tool" remove-login "$clerk"

# ---- the start-up account, usage ------------------------------------------------------------------------------------
printf '[Startup]\nUser=%s\nPassword=start-pw-%s\n' "$start" "$$" >"$tmp/kez-erp.ini"
# (Other databases of the tests' cluster may let everybody in, which check reports: its status is not looked at.)
expect "restore makes the start-up account" any "restored: $start" "$tool" restore "$db" "$tmp/kez-erp.ini"
expect "check finds it logging in" any "ok: $start logs in to $db" "$tool" check "$db" "$tmp/kez-erp.ini"
expect "the start-up account is not removed" 1 "not a login of the shop" "$tool" remove-login "$start"
expect "no command" 2 "usage" "$tool"
expect "an unknown command" 2 "usage" "$tool" drop "$db"
expect "upgrade of a database that is not there" 1 "no database" "$tool" upgrade "kez_no_such_$$"

echo "failures: $failures"
[ "$failures" -eq 0 ]
