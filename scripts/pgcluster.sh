#!/usr/bin/env bash
# A private PostgreSQL cluster: its own data directory and socket directory, no TCP listener.
# Usage: pgcluster.sh init|start|stop|status|psql DATADIR SOCKDIR [psql args...]
# When run as root the server runs as the `postgres` system user.
set -euo pipefail

cmd=$1; data=$2; sock=$3; shift 3
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$PGBIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
  init)
    mkdir -p "$data" "$sock"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$data" "$sock"
    chmod 700 "$data"; chmod 755 "$sock"
    as_owner "$PGBIN/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
    # The superuser connects through the private socket without a password; every other role
    # with its password, as the client does.
    as_owner bash -c "cat > '$data/pg_hba.conf'" <<HBA
local all postgres trust
local all all scram-sha-256
HBA
    as_owner bash -c "cat >> '$data/postgresql.conf'" <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
CONF
    ;;
  start)
    # A socket folder under /tmp may have been cleaned away since the cluster was made.
    if [ ! -d "$sock" ]; then
      mkdir -p "$sock"; chmod 755 "$sock"
      [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$sock"
    fi
    as_owner "$PGBIN/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 start >/dev/null
    ;;
  stop)
    if [ -f "$data/postmaster.pid" ]; then
      as_owner "$PGBIN/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null || true
    fi
    ;;
  status)
    as_owner "$PGBIN/pg_ctl" -D "$data" status >/dev/null 2>&1
    ;;
  psql)
    psql -h "$sock" -p 5432 -U postgres -v ON_ERROR_STOP=1 -q "$@"
    ;;
  *)
    echo "unknown command $cmd" >&2; exit 2 ;;
esac
