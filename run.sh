#!/usr/bin/env bash
# Installs what is missing, builds the client, keeps a local PostgreSQL cluster with the demo database under
# var/ (created on the first run, started when it is not running) and starts the client against it.
#   ./run.sh            the demo database
# Environment: KEZ_BUILD_DIR (build folder, default build/), KEZ_DEMO_DB (database name, default kez_erp_demo).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

# The client is a desktop program: without a display it would stop only after all the set-up below. Checked first.
no_display() {
  echo "run.sh: $1: the client needs a display (an X server). Run it on a desktop, over ssh -X, or on a virtual" \
       "X server (xvfb-run ./run.sh)." >&2
  exit 1
}
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  [ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set"
  # A local display ":N" has its socket; a remote one is left for the client to reach.
  case $DISPLAY in
    :[0-9]*)
      n=${DISPLAY#:}; n=${n%%.*}
      [ -S "/tmp/.X11-unix/X$n" ] || no_display "no X server answers on $DISPLAY"
      ;;
  esac
fi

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

# var/ is closed to other users; run as root, the server's account postgres may enter it (and nobody else).
mkdir -p "$var/pg"
if [ "$(id -u)" -eq 0 ]; then
  chgrp postgres "$var" "$var/pg" && chmod 750 "$var" "$var/pg"
  if ! runuser -u postgres -- test -x "$var/pg"; then
    echo "run.sh: the server runs as the user postgres, who cannot reach $var; allow it into the folders above" >&2
    exit 1
  fi
else
  chmod 700 "$var" "$var/pg"
fi

psql_su() { psql -h "$sock" -p 5432 -U postgres -v ON_ERROR_STOP=1 -q "$@"; }

if [ ! -f "$data/PG_VERSION" ]; then
  echo "Creating the local database cluster in $data"
  rm -rf "$data"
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

# A demo database made before the database enforced the rights, or the version stamp's, or sorting by the C
# collation.
if [ "$(psql_su -d "$db" -Atc "SELECT count(*) FROM pg_roles WHERE rolname = 'kez_maintain'")" = "0" ] ||
   [ "$(psql_su -d "$db" -Atc "SELECT to_regprocedure('public.stamp_version(integer, integer)') IS NULL")" = "t" ] ||
   [ "$(psql_su -d postgres -Atc "SELECT datlocprovider FROM pg_database WHERE datname = '$db'")" != "i" ]; then
  echo "run.sh: the demo database in $var predates the rights and the Russian sorting of this version;" \
       "stop the cluster and remove $var/pg to have it made anew" >&2
fi

# The client's configuration for the demo database: the start-up account only. An access code is a shortcut to
# the superuser's login; a demo install that anybody can look up must not have one (README says how to set it).
config_dir=${XDG_CONFIG_HOME:-$HOME/.config}/kez-erp
config=$config_dir/kez-erp.ini
if [ ! -f "$config" ]; then
  mkdir -p "$config_dir"
  (umask 077 && cat > "$config") <<INI
[Startup]
User=kez_start
Password=kez-start-demo
INI
  echo "Wrote the client's configuration $config"
elif grep -qx 'AccessCode=6271' "$config"; then
  echo "run.sh: $config holds the access code that earlier versions of run.sh wrote, which anybody may know;" \
       "remove its [Login] section" >&2
fi

cat <<TXT
KEZ.ERP: server $sock, database $db
Demo logins (password: the login followed by "-demo", e.g. sys / sys-demo):
  sys, orsina                everything, accept shift records; sys is the administration too: a newer
                             build run by sys stamps the database, and older clients then end
  morvel, zinkova, delbrun   accept shift records only, no reference data
  ivanov                     enters shift records and reference data, cannot accept
  econom                     view only
The cluster keeps running after the client ends: bash scripts/pgcluster.sh stop "$data" "$sock"
TXT
# A session without a runtime folder (su, cron, a bare ssh login) gets a private one, or Qt says so at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -un)
  mkdir -p "$XDG_RUNTIME_DIR"
  [ -O "$XDG_RUNTIME_DIR" ] && chmod 700 "$XDG_RUNTIME_DIR"
fi
exec "$client" "$sock" "$db"
