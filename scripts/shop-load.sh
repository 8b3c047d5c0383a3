#!/usr/bin/env bash
# The shop's day under load: kez-shop-load with CLIENTS clients for SECONDS seconds, backends ended at random and a
# session of the start-up account trying to take locks, against a database of its own on the local test cluster
# (the one of scripts/with-test-db.sh, whose KEZ_TEST_PGHOST it uses; without one it starts a throwaway cluster).
# Prints actions per second, median and 99th-percentile times per kind of action and the outcomes; exit status 1
# when an invariant is broken.
# Usage: scripts/shop-load.sh [CLIENTS [SECONDS [KILL_MS]]]   (default 8 clients, 30 s, a backend ended every ~0.7 s)
# KEZ_SHOP_LOAD_CRASH=1 runs the day on a durable cluster of its own (as ./run.sh and an administrator keep one) and
# stops its server as a crash does in the middle of the day, starting it again KEZ_SHOP_LOAD_CRASH_PAUSE seconds
# later (default 5): every action acknowledged before the crash must still be found.
# KEZ_SHOP_LOAD_SELF_CHECK=1 also plants faults into the data afterwards, one at a time, and requires the checks to
# find each (./test.sh runs it so).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
clients=${1:-8}; seconds=${2:-30}; kill_ms=${3:-700}
if [ "${KEZ_SHOP_LOAD_CRASH:-0}" = 1 ] && [ -z "${KEZ_SHOP_LOAD_CRASH_CLUSTER:-}" ]; then
  # A socket path has room for about 100 bytes: the cluster goes under /tmp.
  crash_dir=$(mktemp -d /tmp/kez-load-crash.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then chgrp postgres "$crash_dir" && chmod 750 "$crash_dir"; fi
  crash_data=$crash_dir/data crash_sock=$crash_dir/sock
  crash_cleanup() {
    bash "$top/scripts/pgcluster.sh" stop "$crash_data" "$crash_sock" >/dev/null 2>&1 || true
    rm -rf "$crash_dir"
  }
  trap crash_cleanup EXIT INT TERM
  bash "$top/scripts/pgcluster.sh" init "$crash_data" "$crash_sock"
  # Room for every client's two sessions, the start-up sessions and the run's own.
  echo "max_connections = $((clients * 3 + 40))" >>"$crash_data/postgresql.conf"
  bash "$top/scripts/pgcluster.sh" start "$crash_data" "$crash_sock"
  bash "$top/scripts/pgcluster.sh" psql "$crash_data" "$crash_sock" -d postgres \
    -c "SELECT 'fsync ' || current_setting('fsync') || ', synchronous_commit ' || current_setting('synchronous_commit')"
  pause=${KEZ_SHOP_LOAD_CRASH_PAUSE:-5}
  (
    # The database is made and the clients started before the day's clock runs: the crash falls in its middle.
    until [ -n "$(bash "$top/scripts/pgcluster.sh" psql "$crash_data" "$crash_sock" -d postgres -At \
                -c "SELECT 1 FROM pg_database WHERE datname LIKE 'kez_load_%'" 2>/dev/null)" ]; do sleep 0.2; done
    sleep $(( seconds / 2 + 5 ))
    echo "shop-load.sh: the server crashes now ($(date +%T)); it starts again in $pause s" >&2
    bash "$top/scripts/pgcluster.sh" crash "$crash_data" "$crash_sock"
    sleep "$pause"
    bash "$top/scripts/pgcluster.sh" start "$crash_data" "$crash_sock"
    echo "shop-load.sh: the server runs again ($(date +%T))" >&2
  ) &
  crasher=$!
  status=0
  KEZ_SHOP_LOAD_CRASH_CLUSTER=1 KEZ_TEST_PGHOST=$crash_sock bash "$0" "$@" || status=$?
  wait "$crasher" || status=1
  exit "$status"
fi
if [ -z "${KEZ_TEST_PGHOST:-}" ]; then
  exec bash "$top/scripts/with-test-db.sh" bash "$0" "$@"
fi
program=${KEZ_SHOP_LOAD:-${KEZ_BUILD_DIR:-$top/build}/tools/shop-load/kez-shop-load}
[ -x "$program" ] || { echo "shop-load.sh: no $program (scripts/build.sh builds it)" >&2; exit 2; }

sock=$KEZ_TEST_PGHOST
db=kez_load_$$
account=kez_start_load_$$
psql_su() { psql -X -q -h "$sock" -p 5432 -U postgres -v ON_ERROR_STOP=1 "$@"; }
config=$(mktemp -d /tmp/kez-load-config.XXXXXX)
cleanup() {
  psql_su -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
  psql_su -d postgres -c "DROP ROLE IF EXISTS $account" >/dev/null 2>&1 || true
  rm -rf "$config"
}
trap cleanup EXIT INT TERM

bash "$top/scripts/load-db.sh" "$sock" "$db"
# A start-up account of the run's own, as the administrator's script makes it (its connection limit too), so that
# the clients' starts meet its limit and not that of clients started elsewhere on the cluster.
mkdir -p "$config/kez-erp"
password="load-start-$$"
printf '[Startup]\nUser=%s\nPassword=%s\nServer=%s\nDatabase=%s\n' "$account" "$password" "$sock" "$db" \
  >"$config/kez-erp/kez-erp.ini"
PGHOST=$sock PGUSER=postgres bash "$top/scripts/start-account.sh" restore "$db" "$config/kez-erp/kez-erp.ini" \
  >/dev/null || true
# Every client logs in as orsina, where a shop has a login per person: the client gives the day's every right (enter,
# accept, maintain) by login name, to that name alone. The run gives the login room for its clients' sessions (one
# each, and a second while a restarting client's old one is still ending) when its connection limit has not, and
# gives the limit back when it ends, unless somebody changed it meanwhile.
need=$((clients * 2 + 4))
found_limit=$(psql_su -d postgres -At -c "SELECT rolconnlimit FROM pg_roles WHERE rolname = 'orsina'")
if [ -n "$found_limit" ] && [ "$found_limit" != -1 ] && [ "$found_limit" -lt "$need" ]; then
  psql_su -d postgres -c "ALTER ROLE orsina CONNECTION LIMIT $need" >/dev/null
  limit_given_back() {
    psql_su -d postgres -c "DO \$\$BEGIN IF (SELECT rolconnlimit FROM pg_roles WHERE rolname = 'orsina') = $need THEN
      ALTER ROLE orsina CONNECTION LIMIT $found_limit; END IF; END\$\$" >/dev/null 2>&1 || true
  }
  trap 'limit_given_back; cleanup' EXIT INT TERM
fi
# The passwords go to the harness through its environment: the login of the demo data's (load-db.sh), unless the
# caller names another, and the run's own start-up account.
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} KEZ_VERIFY=0 \
  KEZ_SHOP_LOAD_CLIENT_PASSWORD=${KEZ_SHOP_LOAD_CLIENT_PASSWORD:-orsina-demo} KEZ_SHOP_LOAD_STARTUP_PASSWORD=$password \
  "$program" --host "$sock" --port 5432 --db "$db" --clients "$clients" --seconds "$seconds" --kill-ms "$kill_ms" \
  --startup "$account" ${KEZ_SHOP_LOAD_SELF_CHECK:+--self-check}
