#!/usr/bin/env bash
# Installs what is missing, builds the client, keeps a local PostgreSQL cluster with the demo database under
# var/ (created on the first run, started when it is not running) and starts the client against it.
#   ./run.sh            the demo database
# Environment: KEZ_BUILD_DIR (build folder, default build/), KEZ_DEMO_DB (database name, default kez_erp_demo).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

bash scripts/install-deps.sh
bash scripts/build.sh kez-erp
build=${KEZ_BUILD_DIR:-$top/build}
client=$build/app/kez-erp
[ -x "$client" ] || { echo "run.sh: the client was not built ($client)" >&2; exit 1; }

var=$top/var
data=$var/pg/data
sock=$var/pg/sock
# A Unix socket path has room for about 100 bytes; a deep checkout gets a private folder under /tmp instead.
if [ $(( ${#sock} + 16 )) -gt 100 ]; then
  sock=/tmp/kez-erp-$(id -u)-$(printf '%s' "$top" | md5sum | cut -c1-12)
fi
db=${KEZ_DEMO_DB:-kez_erp_demo}

mkdir -p "$var"
chmod 755 "$var"
if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$var"; then
  echo "run.sh: the server runs as the user postgres, who cannot reach $var; allow it into the folders above" >&2
  exit 1
fi

psql_su() { psql -h "$sock" -p 5432 -U postgres -v ON_ERROR_STOP=1 -q "$@"; }

if [ ! -f "$data/PG_VERSION" ]; then
  echo "Creating the local database cluster in $data"
  rm -rf "$data"
  mkdir -p "$(dirname "$data")"
  bash scripts/pgcluster.sh init "$data" "$sock"
fi
if ! bash scripts/pgcluster.sh status "$data" "$sock"; then
  bash scripts/pgcluster.sh start "$data" "$sock"
fi
if [ "$(psql_su -d postgres -Atc "SELECT count(*) FROM pg_database WHERE datname = '$db'")" = "0" ]; then
  echo "Loading the schema and the demo data into $db"
  if ! bash scripts/load-db.sh "$sock" "$db"; then
    psql_su -d postgres -c "DROP DATABASE IF EXISTS $db" || true
    echo "run.sh: loading the demo database failed" >&2
    exit 1
  fi
fi

# The client's configuration for the demo database: the start-up account and the access code.
config_dir=${XDG_CONFIG_HOME:-$HOME/.config}/kez-erp
config=$config_dir/kez-erp.ini
if [ ! -f "$config" ]; then
  mkdir -p "$config_dir"
  (umask 077 && cat > "$config") <<INI
[Startup]
User=kez_start
Password=kez-start-demo

[Login]
AccessCode=6271
SuperUserPassword=sys-demo
INI
  echo "Wrote the client's configuration $config"
fi

cat <<TXT
KEZ.ERP: server $sock, database $db
Demo logins (password: the login followed by "-demo", e.g. sys / sys-demo):
  sys, orsina                everything, accept shift records
  morvel, zinkova, delbrun   accept shift records only, no reference data
  ivanov                     enters shift records, cannot accept them
  econom                     view only
The access code 6271 in the password box logs in as sys.
The cluster keeps running after the client ends: bash scripts/pgcluster.sh stop "$data" "$sock"
TXT
exec "$client" "$sock" "$db"
