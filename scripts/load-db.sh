#!/usr/bin/env bash
# Creates database $2 on the cluster whose socket directory is $1 and loads the schema and demo data, then the
# further data files of resources/db/ named after them (a test's boundary data: load-db.sh SOCK DB boundary.sql).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sock=$1; db=$2; shift 2
psql_su() { psql -h "$sock" -p 5432 -U postgres -v ON_ERROR_STOP=1 -q "$@"; }
# From template0: whatever somebody put into template1 stays out of the shop's database. A new database lets
# everybody in until its grants are taken (the schema does that too).
psql_su -d postgres -c "CREATE DATABASE $db TEMPLATE template0" -c "REVOKE ALL ON DATABASE $db FROM PUBLIC" >/dev/null
for f in schema.sql demo.sql; do
  if [ -f "$top/resources/db/$f" ]; then
    psql_su -d "$db" -f "$top/resources/db/$f" >/dev/null
  fi
done
for f in "$@"; do
  psql_su -d "$db" -f "$top/resources/db/$f" >/dev/null
done
