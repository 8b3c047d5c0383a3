#!/usr/bin/env bash
# A private PostgreSQL cluster: its own data directory and socket directory, no TCP listener.
# Usage: pgcluster.sh init [--throwaway] DATADIR SOCKDIR
#        pgcluster.sh start|stop|crash|status|psql DATADIR SOCKDIR [psql args...]
#   crash stops the server as a crash of it does (no checkpoint, nothing it holds in memory written), for the tests
#   and the load run that prove a durable cluster keeps every acknowledged commit.
#
# A cluster is durable: a commit the server has acknowledged survives a crash of the server or of the machine
# (fsync, synchronous_commit and full_page_writes on). Only `init --throwaway`, which scripts/with-test-db.sh alone
# passes for the tests' clusters that are removed after the run, turns them off for speed; such a cluster is marked
# so in its postgresql.conf. `start` makes every other cluster durable again, also one that an earlier version of
# this script made with those settings off (./run.sh's var/pg).
#
# Who gets in: the superuser `postgres` only by peer authentication, for the operating-system account that runs
# the server (and root, who starts it); every other role by its password (scram-sha-256). The socket folder belongs
# to the user who runs this script and is closed to everybody else. Run as root, the server runs as the system user
# `postgres`: the socket folder is then root's, group postgres, mode 0770.
# Sorting follows Russian rules (ICU collation ru-RU), as the client's own sorting does.
set -euo pipefail

cmd=$1; shift
throwaway=0
if [ "$cmd" = init ] && [ "${1:-}" = --throwaway ]; then throwaway=1; shift; fi
data=$1; sock=$2; shift 2
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$PGBIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

me=$(id -u)
as_owner() {
  if [ "$me" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
die() { echo "pgcluster.sh: $*" >&2; exit 1; }

# The socket folder: made fresh when missing (mkdir, not mkdir -p, so that a folder somebody else slipped in
# between is never adopted), refused when it is a link or belongs to another user, and closed to others.
prepare_sock() {
  local dir=$1
  mkdir -p "$(dirname "$dir")"
  if [ ! -e "$dir" ] && [ ! -L "$dir" ]; then
    (umask 077 && mkdir "$dir") || die "cannot create the socket folder $dir"
  fi
  [ -L "$dir" ] && die "the socket folder $dir is a symbolic link; refusing to use it"
  [ -d "$dir" ] || die "$dir is not a folder"
  [ "$(stat -c %u "$dir")" = "$me" ] || die "the socket folder $dir belongs to another user; refusing to use it"
  if [ "$me" -eq 0 ]; then
    chgrp postgres "$dir" && chmod 770 "$dir"
  else
    chmod 700 "$dir"
  fi
}

# pg_hba.conf and pg_ident.conf, written on every start so that a cluster made by an older script is closed too.
write_access() {
  local map
  if [ "$me" -eq 0 ]; then
    map=$'kez_su postgres postgres\nkez_su root postgres'
  else
    map="kez_su $(id -un) postgres"
  fi
  as_owner bash -c "cat > '$data/pg_ident.conf'" <<IDENT
# MAPNAME SYSTEM-USERNAME PG-USERNAME
$map
IDENT
  as_owner bash -c "cat > '$data/pg_hba.conf'" <<HBA
# The superuser only for the account that runs the server; everybody else with a password. No TCP.
local all postgres peer map=kez_su
local all all scram-sha-256
HBA
}

# The line that marks a throwaway cluster in its postgresql.conf.
throwaway_mark='# kez: throwaway cluster of the tests, removed after the run; a crash may lose acknowledged commits'

# Settings written after the others win. A cluster that is not marked throwaway loses the unsafe lines that the
# script of an earlier version appended, and gets the durable ones.
make_durable() {
  local conf=$data/postgresql.conf
  grep -qxF "$throwaway_mark" "$conf" && return 0
  as_owner sed -i -E '/^(fsync|synchronous_commit|full_page_writes)[[:space:]]*=[[:space:]]*off[[:space:]]*$/d' "$conf"
  if ! grep -qx '# kez: durable' "$conf"; then
    as_owner bash -c "cat >> '$conf'" <<'CONF'
# kez: durable
fsync = on
synchronous_commit = on
full_page_writes = on
CONF
  fi
}

case "$cmd" in
  init)
    mkdir -p "$data"
    if [ "$me" -eq 0 ]; then chown postgres:postgres "$data"; fi
    chmod 700 "$data"
    prepare_sock "$sock"
    as_owner "$PGBIN/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 --locale-provider=icu \
      --icu-locale=ru-RU --auth-local=peer --auth-host=reject >/dev/null
    write_access
    as_owner bash -c "cat >> '$data/postgresql.conf'" <<CONF
listen_addresses = ''
unix_socket_directories = '$sock'
unix_socket_permissions = 0770
password_encryption = 'scram-sha-256'
port = 5432
max_connections = 100
CONF
    if [ "$throwaway" -eq 1 ]; then
      # Only the tests' clusters, made for one run and removed after it: speed over surviving a crash.
      as_owner bash -c "cat >> '$data/postgresql.conf'" <<CONF
$throwaway_mark
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    else
      make_durable
    fi
    ;;
  start)
    # A socket folder under /tmp may have been cleaned away since the cluster was made.
    prepare_sock "$sock"
    write_access
    make_durable
    as_owner "$PGBIN/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 start >/dev/null
    ;;
  stop)
    if [ -f "$data/postmaster.pid" ]; then
      as_owner "$PGBIN/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null || true
    fi
    ;;
  crash)
    as_owner "$PGBIN/pg_ctl" -D "$data" -m immediate -w -t 60 stop >/dev/null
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
