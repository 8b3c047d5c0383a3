#!/usr/bin/env bash
# The client's start-up account: the login every workstation's configuration file names ([Startup] User and
# Password), which the client uses before anybody logs in. Since its password is on every workstation, it may only
# read the version stamp and the units of measure. Whoever knows the password can still change it
# (PostgreSQL lets every login change its own password and its own session settings), and then no client starts;
# this script shows how the account stands and puts it back.
#
# Usage: scripts/start-account.sh check|restore DATABASE [CONFIG]
#   check    tells whether the account logs in with the configured password and has exactly its rights, no
#            attribute, group or setting beyond them, its connection limit and the limits of its sessions (temporary
#            files, time in a statement and idle in a transaction; a session that outlasted them), nor large objects,
#            advisory locks or notifications, nor rights that everybody has on a database of the cluster: the shop's
#            database, a copy of it that lost its grants, postgres or template1; and that every login of the shop
#            has a connection limit; exit status 1 when anything differs
#   restore  sets the configured password again, removes every attribute, group, setting and right beyond the
#            account's own, grants those and sets its limits, takes from everybody (PUBLIC) the rights on the shop's
#            database, postgres and template1, large objects, advisory locks and notifications, gives each login of
#            the shop without a connection limit the default one, ends the account's sessions that outlasted its
#            limits, and checks; a right everybody has on another database of the cluster is named with the command
#            that takes it, not taken
#   CONFIG   the client's configuration file (default: ${XDG_CONFIG_HOME:-~/.config}/kez-erp/kez-erp.ini, else
#            /etc/kez-erp/kez-erp.ini)
# Run as the server's superuser: the connection comes from libpq's PGHOST, PGPORT and PGUSER (user postgres by
# default); for the cluster of ./run.sh: PGHOST=$PWD/var/pg/sock (as the user who runs it).
set -euo pipefail

die() { echo "start-account.sh: $*" >&2; exit 2; }
[ $# -ge 2 ] || die "usage: start-account.sh check|restore DATABASE [CONFIG]"
cmd=$1; db=$2
# By default the file the client reads: the user's, else the workstation's.
config=${3:-${XDG_CONFIG_HOME:-$HOME/.config}/kez-erp/kez-erp.ini}
if [ $# -lt 3 ] && [ ! -e "$config" ] && [ -e /etc/kez-erp/kez-erp.ini ]; then config=/etc/kez-erp/kez-erp.ini; fi
case "$cmd" in check|restore) ;; *) die "unknown command $cmd (check or restore)" ;; esac
[ -f "$config" ] || die "no configuration file $config"

# A value of the [Startup] section as the client reads it: up to the end of the line, blanks around it dropped.
startup_value() {
  awk -v key="$1" '
    /^[ \t]*\[/ { section = $0; gsub(/^[ \t]*\[|\][ \t]*\r?$/, "", section); next }
    section == "Startup" {
      line = $0; sub(/\r$/, "", line)
      eq = index(line, "="); if (!eq) next
      k = substr(line, 1, eq - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (k == key) { v = substr(line, eq + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }
    }' "$config"
}
account=$(startup_value User)
password=$(startup_value Password)
[ -n "$account" ] || die "$config names no start-up account ([Startup] User=)"
[ -n "$password" ] || die "$config gives the start-up account no password ([Startup] Password=)"
case "$account" in postgres|sys) die "the start-up account must be an account of its own, not $account" ;; esac

# The account's connection limit: each starting client holds one session a moment, and the shop's logins keep the
# rest of the server's slots however many sessions whoever knows the password opens.
start_limit=10
# What one session of the account may hold, set on the role by the superuser. temp_file_limit is the superuser's
# alone: the account cannot raise it (SET, ALTER ROLE, RESET ALL, connection options). The two timeouts are
# settings every login may change for itself (PostgreSQL 15 has no right that takes that away): they end the
# client's own careless sessions, and check names a session that outlasted them (it changed its own) and restore
# ends it. The client reads two small tables in single statements, never in an open transaction.
idle_seconds=5 statement_seconds=30
start_settings=(temp_file_limit=1MB "idle_in_transaction_session_timeout=${idle_seconds}s"
                "statement_timeout=${statement_seconds}s")
# A session of the account idle in a transaction, or in one transaction at all, longer than these (seconds) has
# changed its own timeouts (a few seconds of slack for a busy server): it may hold back VACUUM and the notification
# queue of the whole cluster.
idle_longest=$((idle_seconds + 5)) transaction_longest=$((statement_seconds + idle_seconds + 5))
# Each login of the shop (a member of kez_view) gets this connection limit when it has none: a client holds one
# session (two a moment while it reconnects), so a person may work at several workstations, and one login never
# takes the server's every slot. The administrator sets another with ALTER ROLE <login> CONNECTION LIMIT <n>;
# check and restore keep it (unless it is no limit at all: as many as the server takes).
login_limit=20

export PGUSER=${PGUSER:-postgres} PGCONNECT_TIMEOUT=${PGCONNECT_TIMEOUT:-10}
su_psql() { psql -X -q -v ON_ERROR_STOP=1 -d "$db" "$@"; }
lit() { printf "'%s'" "${1//\'/\'\'}"; }  # an SQL literal (standard_conforming_strings is on)
acc=$(lit "$account")
settings=$(for x in "${start_settings[@]}"; do printf '%s,' "$(lit "$x")"; done)
settings="ARRAY[${settings%,}]::text[]"
# The account's sessions that outlasted its limits, with when their transaction began.
outlasting="SELECT a.pid, a.xact_start, a.state FROM pg_stat_activity a JOIN pg_roles r ON r.oid = a.usesysid
  WHERE r.rolname = $acc AND (a.xact_start < now() - interval '$transaction_longest seconds'
    OR (a.state LIKE 'idle in transaction%' AND a.state_change < now() - interval '$idle_longest seconds'))"
# The shop's logins (members of kez_view, the start-up account aside) whose connection limit is missing or bigger
# than the server's slots for logins, with the limit restore gives them.
unlimited_logins="SELECT l.rolname, l.rolconnlimit, s.n AS slots, greatest(least($login_limit, s.n - 1), 1) AS given
  FROM pg_roles l, pg_roles g,
    (SELECT current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int AS n) s
  WHERE g.rolname = 'kez_view' AND l.rolcanlogin AND NOT l.rolsuper AND l.rolname <> $acc
    AND pg_has_role(l.oid, g.oid, 'MEMBER') AND (l.rolconnlimit = -1 OR l.rolconnlimit >= s.n)"

# What the account holds beyond its own rights, one line each; nothing when it is as it should be.
differences() {
  su_psql -At <<SQL
WITH r AS (SELECT * FROM pg_roles WHERE rolname = $acc)
SELECT 'the account does not exist' WHERE NOT EXISTS (SELECT 1 FROM r)
UNION ALL SELECT 'attribute: ' || a FROM r, LATERAL (VALUES
    (CASE WHEN NOT r.rolcanlogin THEN 'cannot log in (NOLOGIN)' END),
    (CASE WHEN r.rolsuper THEN 'SUPERUSER' END), (CASE WHEN r.rolcreaterole THEN 'CREATEROLE' END),
    (CASE WHEN r.rolcreatedb THEN 'CREATEDB' END), (CASE WHEN r.rolreplication THEN 'REPLICATION' END),
    (CASE WHEN r.rolbypassrls THEN 'BYPASSRLS' END), (CASE WHEN r.rolinherit THEN 'INHERIT' END),
    (CASE WHEN r.rolconnlimit <> $start_limit THEN CASE WHEN r.rolconnlimit = -1 THEN 'no connection limit'
       ELSE 'CONNECTION LIMIT ' || r.rolconnlimit END || ' (the account keeps $start_limit)' END),
    (CASE WHEN r.rolvaliduntil IS NOT NULL AND r.rolvaliduntil <> 'infinity' THEN 'VALID UNTIL ' || r.rolvaliduntil END)
  ) AS v(a) WHERE a IS NOT NULL
UNION ALL SELECT 'member of ' || g.rolname FROM r JOIN pg_auth_members m ON m.member = r.oid
  JOIN pg_roles g ON g.oid = m.roleid
UNION ALL SELECT 'setting in database ' || coalesce(d.datname, s.setdatabase::text) || ': '
    || array_to_string(s.setconfig, ', ')
  FROM r JOIN pg_db_role_setting s ON s.setrole = r.oid LEFT JOIN pg_database d ON d.oid = s.setdatabase
  WHERE s.setdatabase <> 0
UNION ALL SELECT 'setting: ' || c || coalesce(' (the account keeps ' || e || ')', '')
  FROM r JOIN pg_db_role_setting s ON s.setrole = r.oid AND s.setdatabase = 0 CROSS JOIN LATERAL unnest(s.setconfig) c
  LEFT JOIN unnest($settings) e ON split_part(e, '=', 1) = split_part(c, '=', 1)
  WHERE e IS DISTINCT FROM c
UNION ALL SELECT 'setting missing: ' || e || ' (the account keeps it)' FROM r, unnest($settings) e
  WHERE NOT EXISTS (SELECT 1 FROM pg_db_role_setting s, unnest(s.setconfig) c
    WHERE s.setrole = r.oid AND s.setdatabase = 0 AND split_part(c, '=', 1) = split_part(e, '=', 1))
UNION ALL SELECT CASE WHEN a.grantee = 0 THEN 'everybody (PUBLIC) may' ELSE 'may' END || ' SET ' || p.parname
    || ' (GRANT SET ON PARAMETER): the account could lift its limit'
  FROM r, pg_parameter_acl p, aclexplode(p.paracl) a
  WHERE a.grantee IN (r.oid, 0) AND a.privilege_type = 'SET' AND p.parname = 'temp_file_limit'
UNION ALL SELECT 'session ' || o.pid || ' (' || o.state || ') has been in one transaction since '
    || to_char(o.xact_start, 'YYYY-MM-DD HH24:MI:SS') || ', past the account''s limits: it changed its own'
    || ' timeouts (it holds back VACUUM and the notification queue); restore ends it'
  FROM ($outlasting) o
UNION ALL SELECT 'everybody (PUBLIC) may send notifications (pg_notify(text,text))'
  WHERE has_function_privilege('public', 'pg_catalog.pg_notify(text,text)', 'EXECUTE')
UNION ALL SELECT 'may send notifications (pg_notify(text,text))' FROM r
  WHERE has_function_privilege(r.oid, 'pg_catalog.pg_notify(text,text)', 'EXECUTE')
UNION ALL SELECT 'may ' || a.privilege_type || ' on ' || c.oid::regclass::text
  FROM r, pg_class c, aclexplode(c.relacl) a
  WHERE a.grantee = r.oid AND NOT (a.privilege_type = 'SELECT'
    AND c.oid IN ('public.version_stamp'::regclass, 'cmn_msm.msm'::regclass))
UNION ALL SELECT 'may not SELECT ' || t FROM r, unnest(ARRAY['public.version_stamp', 'cmn_msm.msm']) t
  WHERE NOT has_table_privilege(r.oid, t, 'SELECT')
UNION ALL SELECT 'may ' || a.privilege_type || ' on column ' || c.oid::regclass::text || '.' || att.attname
  FROM r, pg_attribute att JOIN pg_class c ON c.oid = att.attrelid, aclexplode(att.attacl) a WHERE a.grantee = r.oid
UNION ALL SELECT 'may ' || a.privilege_type || ' function ' || p.oid::regprocedure::text
  FROM r, pg_proc p, aclexplode(p.proacl) a WHERE a.grantee = r.oid
UNION ALL SELECT 'may ' || a.privilege_type || ' on schema ' || n.nspname
  FROM r, pg_namespace n, aclexplode(n.nspacl) a
  WHERE a.grantee = r.oid AND NOT (a.privilege_type = 'USAGE' AND n.nspname IN ('public', 'cmn_msm'))
UNION ALL SELECT 'may ' || a.privilege_type || ' on database ' || d.datname
  FROM r, pg_database d, aclexplode(d.datacl) a
  WHERE a.grantee = r.oid AND d.datname = current_database() AND a.privilege_type <> 'CONNECT'
UNION ALL SELECT 'may not connect to ' || current_database() FROM r
  WHERE NOT has_database_privilege(r.oid, current_database(), 'CONNECT')
UNION ALL SELECT 'has no CONNECT grant of its own on database ' || d.datname FROM r, pg_database d
  WHERE d.datname = current_database() AND NOT EXISTS (SELECT 1 FROM aclexplode(d.datacl) a
    WHERE a.grantee = r.oid AND a.privilege_type = 'CONNECT')
UNION ALL SELECT 'everybody (PUBLIC) may ' || a.privilege_type || ' on database ' || d.datname
    || CASE WHEN d.datname = current_database()
         THEN ': the database lost its grants (a copy made with CREATE DATABASE ... TEMPLATE has none); restore'
              || ' takes them'
         WHEN d.datname IN ('postgres', 'template1') THEN ': any login may connect there; restore takes it'
         ELSE ': any login may connect there; take it with: psql -d postgres -c '
              || quote_literal(format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', d.datname)) END
  FROM pg_database d, aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a
  WHERE d.datallowconn AND a.grantee = 0 AND a.privilege_type IN ('CONNECT', 'TEMPORARY')
UNION ALL SELECT 'may ' || a.privilege_type || ' on database ' || d.datname
  FROM r, pg_database d, aclexplode(d.datacl) a
  WHERE a.grantee = r.oid AND d.datname <> current_database()
    AND (a.privilege_type <> 'CONNECT' OR d.datname IN ('postgres', 'template1'))
UNION ALL SELECT 'the shop''s logins (kez_view) may not connect to ' || current_database()
  WHERE EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kez_view')
    AND NOT has_database_privilege('kez_view', current_database(), 'CONNECT')
UNION ALL SELECT 'everybody (PUBLIC) may take advisory locks (' || string_agg(p.oid::regprocedure::text, ', '
    ORDER BY p.oid::regprocedure::text) || ')'
  FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory\_%'
    AND has_function_privilege('public', p.oid, 'EXECUTE') HAVING count(*) > 0
UNION ALL SELECT 'may take advisory locks (' || string_agg(p.oid::regprocedure::text, ', '
    ORDER BY p.oid::regprocedure::text) || ')'
  FROM r, pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory\_%'
    AND has_function_privilege(r.oid, p.oid, 'EXECUTE') HAVING count(*) > 0
UNION ALL SELECT 'may create large objects (' || f || ')' FROM r,
  unnest(ARRAY['lo_creat(integer)', 'lo_create(oid)', 'lo_from_bytea(oid, bytea)', 'lo_import(text)']) f
  WHERE has_function_privilege(r.oid, 'pg_catalog.' || f, 'EXECUTE')
UNION ALL SELECT 'owns ' || c.relkind::text || ' ' || c.oid::regclass::text FROM r JOIN pg_class c ON c.relowner = r.oid
UNION ALL SELECT 'owns schema ' || n.nspname FROM r JOIN pg_namespace n ON n.nspowner = r.oid
UNION ALL SELECT 'owns function ' || p.oid::regprocedure::text FROM r JOIN pg_proc p ON p.proowner = r.oid
UNION ALL SELECT 'owns database ' || d.datname FROM r JOIN pg_database d ON d.datdba = r.oid;
SQL
}

# The shop's logins without a connection limit of their own, one line each.
login_differences() {
  su_psql -At <<SQL
SELECT rolname || ': ' || CASE WHEN rolconnlimit = -1 THEN 'no connection limit'
    ELSE 'connection limit ' || rolconnlimit || ' is none: the server takes ' || slots || ' sessions of logins' END
    || ' (restore gives it ' || given || '; ALTER ROLE ' || quote_ident(rolname) || ' CONNECTION LIMIT <n> sets'
    || ' another)'
  FROM ($unlimited_logins) u ORDER BY rolname;
SQL
}

# Whether the configured password logs the account in and it reads the version stamp, as the client does first
# (the password goes through the environment, not the command line). Otherwise login_rc is psql's exit status
# (2: no session, 1: the statement failed) and login_error the first line of what the server said.
login_rc=0
login_error=
logs_in() {
  local err
  login_rc=0
  err=$(LC_MESSAGES=C PGPASSWORD=$password PGUSER=$account psql -X -q -w -At -d "$db" \
    -c "select count(*) from public.version_stamp" 2>&1 >/dev/null) ||
    login_rc=$?
  login_error=$(printf '%s\n' "$err" | sed -n '/[^[:space:]]/{s/^[[:space:]]*//;p;q}')
  [ $login_rc -eq 0 ]
}

check() {
  local found=0 line
  if logs_in; then
    echo "ok: $account logs in to $db with the password of $config"
  elif [ $login_rc -ne 2 ]; then
    echo "differs: $account logs in to $db, but a statement fails: $login_error"
    found=1
  elif printf '%s' "$login_error" | grep -qiE 'password authentication failed|28P01|по паролю'; then
    echo "differs: $account does not log in to $db with the password of $config ($login_error)"
    found=1
  else
    echo "differs: $account cannot log in to $db: $login_error"
    found=1
  fi
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "differs: $account: $line"
    found=1
  done < <(differences)
  [ $found -eq 0 ] && echo "ok: $account may read the version stamp and the units of measure, nothing else"
  local logins=0
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "differs: login $line"
    logins=1
  done < <(login_differences)
  [ $logins -eq 0 ] && echo "ok: every login of the shop has a connection limit"
  [ $found -eq 0 ] && [ $logins -eq 0 ]
}

restore() {
  # One transaction: the account is put back whole or not touched.
  su_psql <<SQL
BEGIN;
SET LOCAL client_min_messages = warning;
DO \$\$
DECLARE
  acc text := $acc;
  x record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = acc) THEN
    EXECUTE format('CREATE ROLE %I LOGIN', acc);
  END IF;
  FOR x IN SELECT g.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
           WHERE m.member = (SELECT oid FROM pg_roles WHERE rolname = acc) LOOP
    EXECUTE format('REVOKE %I FROM %I', x.rolname, acc);
  END LOOP;
  FOR x IN SELECT d.datname FROM pg_db_role_setting s LEFT JOIN pg_database d ON d.oid = s.setdatabase
           WHERE s.setrole = (SELECT oid FROM pg_roles WHERE rolname = acc) LOOP
    IF x.datname IS NULL THEN
      EXECUTE format('ALTER ROLE %I RESET ALL', acc);
    ELSE
      EXECUTE format('ALTER ROLE %I IN DATABASE %I RESET ALL', acc, x.datname);
    END IF;
  END LOOP;
  -- Whatever it owns goes to the superuser; its rights in this database go (those in other databases stay).
  EXECUTE format('REASSIGN OWNED BY %I TO %I', acc, current_user);
  FOR x IN SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\_%' AND nspname <> 'information_schema' LOOP
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM %I', x.nspname, acc);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', x.nspname, acc);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM %I', x.nspname, acc);
    EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM %I', x.nspname, acc);
  END LOOP;
  -- Databases: the account's rights everywhere; everybody's on this one, postgres and template1 (any login could
  -- connect there and make large objects and temporary tables); this one's grants to the shop's logins.
  -- (Another copy of the shop's database keeps the account's CONNECT.)
  -- A database dropped by somebody else while this runs is passed over; one whose rights another session changes
  -- at the same moment ("tuple concurrently updated") is tried again. Only databases where the account holds one of
  -- those rights are written: a REVOKE rewrites the database's row even when it takes nothing, and would collide
  -- with other sessions granting rights on databases that are none of the account's business.
  FOR x IN SELECT d.datname FROM pg_database d
           WHERE EXISTS (SELECT 1 FROM aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a
                         WHERE a.grantee = (SELECT r.oid FROM pg_roles r WHERE r.rolname = acc)
                           AND (d.datname IN (current_database(), 'postgres', 'template1')
                                OR a.privilege_type IN ('CREATE', 'TEMPORARY'))) LOOP
    FOR attempt IN 1..100 LOOP
      BEGIN
        EXECUTE format(CASE WHEN x.datname IN (current_database(), 'postgres', 'template1')
                       THEN 'REVOKE ALL ON DATABASE %I FROM %I' ELSE 'REVOKE CREATE, TEMPORARY ON DATABASE %I FROM %I' END,
                       x.datname, acc);
        EXIT;
      EXCEPTION WHEN OTHERS THEN
        EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = x.datname);
        IF attempt = 100 THEN RAISE; END IF;
        PERFORM pg_sleep(0.05);
      END;
    END LOOP;
  END LOOP;
  -- (Retried while another session changes the same database's rights: "tuple concurrently updated".)
  FOR x IN SELECT datname FROM pg_database WHERE datname IN (current_database(), 'postgres', 'template1') LOOP
    FOR attempt IN 1..100 LOOP
      EXIT WHEN NOT (has_database_privilege('public', x.datname, 'CONNECT')
                     OR has_database_privilege('public', x.datname, 'TEMPORARY'));
      BEGIN
        EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', x.datname);
        EXIT;
      EXCEPTION WHEN OTHERS THEN
        IF attempt = 100 THEN RAISE; END IF;
        PERFORM pg_sleep(0.05);
      END;
    END LOOP;
  END LOOP;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kez_view') THEN
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO kez_view', current_database());
  END IF;
  -- Large objects and advisory locks: nobody's (a holder of an advisory key would make others wait for it).
  FOR x IN SELECT p.oid::regprocedure AS f FROM pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace AND (p.proname LIKE 'pg\_%advisory\_%'
             OR p.oid = ANY (ARRAY['lo_creat(integer)', 'lo_create(oid)', 'lo_from_bytea(oid, bytea)',
               'lo_import(text)', 'lo_import(text, oid)', 'lo_open(oid, integer)', 'lowrite(integer, bytea)',
               'lo_put(oid, bigint, bytea)', 'lo_truncate(integer, integer)',
               'lo_truncate64(integer, bigint)']::regprocedure[]))
  LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', x.f);
  END LOOP;
  -- Notifications: nothing of the shop sends them, and pg_notify sends thousands in one statement; a session that
  -- listens and stays in a transaction makes the cluster keep every one of them on disk.
  REVOKE EXECUTE ON FUNCTION pg_catalog.pg_notify(text, text) FROM PUBLIC;
  -- The account's temporary-file limit is the superuser's to set: nobody else is let set it.
  FOR x IN SELECT DISTINCT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(acc) END AS who
           FROM pg_parameter_acl p, aclexplode(p.paracl) a
           WHERE p.parname = 'temp_file_limit' AND a.privilege_type = 'SET'
             AND a.grantee IN (0, (SELECT oid FROM pg_roles WHERE rolname = acc)) LOOP
    EXECUTE format('REVOKE SET ON PARAMETER temp_file_limit FROM %s', x.who);
  END LOOP;
  -- Every login of the shop without a connection limit gets one (a limit the administrator set is kept). Logins are
  -- the cluster's: another session may alter the same one at this moment ("tuple concurrently updated"), and the
  -- change is tried again while it is still wanted.
  FOR x IN $unlimited_logins LOOP
    FOR attempt IN 1..100 LOOP
      BEGIN
        EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', x.rolname, x.given);
        EXIT;
      EXCEPTION WHEN OTHERS THEN
        EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_roles
                              WHERE rolname = x.rolname AND (rolconnlimit = -1 OR rolconnlimit >= x.slots));
        IF attempt = 100 THEN RAISE; END IF;
        PERFORM pg_sleep(0.05);
      END;
    END LOOP;
  END LOOP;
  -- Rights on the system's own functions too (large objects, say), which the loop above passes over.
  FOR x IN SELECT DISTINCT p.oid::regprocedure AS f FROM pg_proc p, aclexplode(p.proacl) a
           WHERE a.grantee = (SELECT oid FROM pg_roles WHERE rolname = acc) LOOP
    EXECUTE format('REVOKE ALL ON FUNCTION %s FROM %I', x.f, acc);
  END LOOP;
END\$\$;
ALTER ROLE "${account//\"/\"\"}" WITH LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS NOINHERIT
  CONNECTION LIMIT $start_limit VALID UNTIL 'infinity' PASSWORD $(lit "$password");
$(for x in "${start_settings[@]}"; do printf 'ALTER ROLE "%s" SET %s = %s;\n' "${account//\"/\"\"}" "${x%%=*}" "$(lit "${x#*=}")"; done)
DO \$\$
BEGIN
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), $acc);
  EXECUTE format('GRANT USAGE ON SCHEMA public, cmn_msm TO %I', $acc);
  EXECUTE format('GRANT SELECT ON public.version_stamp, cmn_msm.msm TO %I', $acc);
END\$\$;
COMMIT;
SQL
  echo "restored: $account in $db"
  # Sessions that changed their own timeouts keep them: only ending them frees what they hold.
  # (Ended in the select list: a condition could be tried on other sessions first.)
  local ended
  ended=$(su_psql -At -F ' ' -c "SELECT pid, to_char(xact_start, 'YYYY-MM-DD HH24:MI:SS'), pg_terminate_backend(pid)
    FROM ($outlasting) o")
  while read -r pid day time _; do
    [ -n "$pid" ] && echo "ended: session $pid of $account, in one transaction since $day $time"
  done <<<"$ended"
  check
}

"$cmd"
