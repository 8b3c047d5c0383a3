#!/usr/bin/env bash
# The client's Debian package (scripts/package.sh, cmake/Package.cmake) as a workstation gets it: made from the
# tests' build folder, its dependencies resolved by apt on this system, unpacked into a throwaway folder (nothing of
# the machine changes), and checked: its fields and files, nothing of the build shipped, the menu entry and icon,
# lintian; the unpacked program started on a virtual display against the tests' cluster, to its login window and
# logged in (test_e2e's PackagedTest), and the unpacked kez-erp-db making a database from the packaged migrations.
# Everything the program and the tool touch under /usr/share/kez-erp and /etc/kez-erp (strace) must be in the
# package, and nothing of the source or build folders.
#   KEZ_BUILD_DIR (the build folder), KEZ_E2E_PROGRAM (test_e2e); run alone it starts the tests' cluster.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
if [ -z "${KEZ_TEST_PGHOST:-}" ]; then
  exec bash "$top/scripts/with-test-db.sh" bash "$0" "$@"
fi
build=$(cd "${KEZ_BUILD_DIR:-$top/build}" && pwd)
e2e=${KEZ_E2E_PROGRAM:-$build/tests/test_e2e}
export PGHOST=$KEZ_TEST_PGHOST PGUSER=postgres PGOPTIONS='-c client_min_messages=warning'
unset PGDATABASE
db=kez_pkg_$$
tmp=$(mktemp -d /tmp/kez-package.XXXXXX)
cleanup() {
  psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# ---- the package ------------------------------------------------------------------------------------------------
deb=$(KEZ_PACKAGE_OUT=$tmp/out bash "$top/scripts/package.sh" --from-build "$build" | tail -n 1)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") =~ ^kez-erp_[0-9]{4}\.[0-9]{2}\.[0-9]{2}\.[0-9]{6}_${arch}\.deb$ ]] ||
  fail "the package's file name: $(basename "$deb")"
echo "package: $deb ($(du -k "$deb" | cut -f1) kB)"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kez-erp ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
echo "Depends: $depends"
# The database driver: libpq (found by dpkg-shlibdeps), or on a build for the ODBC driver unixODBC's library and
# the PostgreSQL driver its connection string names.
if grep -q '^KEZ_DB_DRIVER:STRING=odbc$' "$build/CMakeCache.txt"; then
  driver=(odbc-postgresql libodbc2) other=(libpq5)
else
  driver=(libpq5) other=(odbc-postgresql libodbc2 unixodbc)
fi
for want in libcups2 qt6-translations-l10n postgresql-client libqt6gui6 libqt6widgets6 "${driver[@]}"; do
  grep -qE "(^|, )$want( |,|$)" <<<"$depends" || fail "Depends names no $want"
done
for unwanted in "${other[@]}"; do
  if grep -qE "(^|, )$unwanted( |,|$)" <<<"$depends"; then fail "Depends names $unwanted"; fi
done
# Run-time packages only: no compiler, no build tool, no development files.
if grep -qE '(^|[ ,|])([a-z0-9.+-]+-dev|gcc[a-z0-9.-]*|g\+\+[a-z0-9.-]*|clang[a-z0-9.-]*|cmake|ninja-build|build-essential)( |,|$)' \
     <<<"$depends, $(field Recommends)"; then
  fail "a build package among the dependencies: $depends"
fi
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
[ "$conffiles" = /etc/kez-erp/kez-erp.ini ] || fail "conffiles: $conffiles"

# apt resolves every dependency on this system (a simulation: nothing is installed).
# (Where this very build is installed already, apt has nothing to do.)
if out=$(apt-get install --simulate -q "$deb" 2>&1) &&
   grep -qE '^Inst kez-erp |^kez-erp is already the newest version' <<<"$out"; then
  ok "apt resolves the dependencies ($(grep -c '^Inst ' <<<"$out") packages to install)"
else
  fail "apt-get install --simulate: $out"
fi

# ---- its files ----------------------------------------------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root"
listing=$(dpkg-deb -c "$deb")
files=$(awk '{ print $6 }' <<<"$listing" | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort)
if awk '$2 != "root/root" { bad = 1 } END { exit !bad }' <<<"$listing"; then fail "files not root's: $listing"; fi
for want in /usr/bin/kez-erp /usr/bin/kez-erp-db /etc/kez-erp/kez-erp.ini /usr/share/applications/kez-erp.desktop \
            /usr/share/icons/hicolor/32x32/apps/kez-erp.png /usr/share/kez-erp/db/schema.sql \
            /usr/share/kez-erp/db/start-account.sh /usr/share/doc/kez-erp/copyright /usr/share/man/man1/kez-erp.1.gz \
            /usr/share/man/man8/kez-erp-db.8.gz; do
  grep -qxF "$want" <<<"$files" || fail "$want is not in the package"
done
packaged=$(cd "$root/usr/share/kez-erp/db/migrations" 2>/dev/null && ls)
sources=$(cd "$top/resources/db/migrations" && ls ./*.sql | sed 's|^\./||')
[ "$packaged" = "$sources" ] || fail "the packaged migrations differ from resources/db/migrations: $packaged"
cmp -s "$root/usr/bin/kez-erp-db" "$top/scripts/kez-erp-db" || fail "usr/bin/kez-erp-db is not scripts/kez-erp-db"
# Nothing of the build: objects, archives, headers, CMake's files, test programs; no file names a build or source
# folder (the program is stripped).
if leftovers=$(grep -E '\.(o|a|so|h|hpp|cmake|cpp)$|/CMakeFiles|/test_|/tests?/' <<<"$files"); then
  fail "files of the build in the package: $leftovers"
fi
if readelf -S "$root/usr/bin/kez-erp" | grep -qE '\.(symtab|debug_)'; then fail "usr/bin/kez-erp is not stripped"; fi
for folder in "$build" "$top"; do
  if named=$(grep -rlF -- "$folder/" "$root"); then fail "files that name $folder: $named"; fi
done
ok "the package's $(grep -c . <<<"$files") files and folders"

# ---- the menu entry and its icon ----------------------------------------------------------------------------------
desktop=$root/usr/share/applications/kez-erp.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = KEZ.ERP ] || fail "the entry's Name: $(entry Name)"
[ -n "$(entry 'Name\[ru\]')" ] || fail "the entry has no Russian name"
[[ ";$(entry Categories)" == *";Office;"* ]] || fail "the entry's Categories: $(entry Categories)"
exec_program=$(entry Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_program" ] || fail "the entry's Exec names no program of the package: $exec_program"
icon=$(entry Icon)
# A PNG of the size its folder says (the width and height of its header).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
png=$root/usr/share/icons/hicolor/32x32/apps/$icon.png
if [ -f "$png" ] && [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
  [ "$(png_size "$png")" = 32x32 ] || fail "the icon is $(png_size "$png"), not 32x32"
else
  fail "the entry's icon $icon is no PNG of the package"
fi
ok "the menu entry"

# ---- lintian ------------------------------------------------------------------------------------------------------
# No error and no warning; its notes (I:) are printed (the report explains them).
lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "lintian: ${lint:-(nothing)}"
if grep -E '^[EW]: ' <<<"$lint"; then fail "lintian finds errors or warnings"; fi

# ---- the unpacked program and tool, traced ------------------------------------------------------------------------
traces=$tmp/traces
mkdir -p "$traces"
# Started from a folder of their own, as from a menu: the path of the folder they start in is looked at (and a shell
# looks at the folder OLDPWD names).
cd "$tmp"
unset OLDPWD
trace() { strace -f -qq -o "$traces/$1" -e trace=%file "${@:2}"; }
export KEZ_ROOT=$root KEZ_TRACES=$traces
# The program logs in (a program of its own that starts the unpacked one under strace).
cat >"$tmp/kez-erp" <<'SH'
#!/bin/sh
exec strace -f -qq -o "$KEZ_TRACES/login" -e trace=%file "$KEZ_ROOT/usr/bin/kez-erp" "$@"
SH
chmod +x "$tmp/kez-erp"
if KEZ_ERP_PROGRAM=$tmp/kez-erp "$e2e" --gtest_brief=1 --gtest_filter='PackagedTest.*' >"$tmp/e2e.log" 2>&1; then
  ok "the unpacked program logs in"
else
  fail "the unpacked program under test_e2e: $(cat "$tmp/e2e.log")"
fi
# Without a configuration file of the user's it looks for the workstation's (whatever it does then).
mkdir -p "$tmp/empty-config"
XDG_CONFIG_HOME=$tmp/empty-config QT_QPA_PLATFORM=offscreen timeout 20 \
  strace -f -qq -o "$traces/no-user-file" -e trace=%file "$root/usr/bin/kez-erp" "$PGHOST" "$KEZ_TEST_PGDB" \
  >/dev/null 2>&1 || true
grep -q '"/etc/kez-erp/kez-erp.ini"' "$traces/no-user-file" ||
  fail "without a file of the user's the program does not look for /etc/kez-erp/kez-erp.ini"
# The administrator's tool makes a database from the packaged migrations and finds start-account.sh.
if out=$(trace db-create "$root/usr/bin/kez-erp-db" create "$db" 2>&1) &&
   status=$("$root/usr/bin/kez-erp-db" status "$db" 2>&1) && grep -q 'up to date' <<<"$status"; then
  ok "the unpacked kez-erp-db makes a database: $status"
else
  fail "the unpacked kez-erp-db: $out ${status:-}"
fi
printf '[Startup]\nUser=kez_start\nPassword=kez-start-demo\n' >"$tmp/start.ini"
out=$(trace db-check "$root/usr/bin/kez-erp-db" check "$KEZ_TEST_PGDB" "$tmp/start.ini" 2>&1) || true
grep -q 'start-account.sh not found' <<<"$out" && fail "the unpacked kez-erp-db: $out"

# What they touched: paths of the package's own folders (the unpacked tree's or the system's) must be in the package;
# nothing of the source or build folders is read.
touched=$(cat "$traces"/* | grep -oE '"/[^"]*"' | tr -d '"' | sort -u)
own=0
while IFS= read -r p; do
  [ -n "$p" ] || continue
  [[ $p == "$root"/* ]] && p=${p#"$root"}
  p=$(realpath -m -s "$p")
  case $p in
    /usr/share/kez-erp | /usr/share/kez-erp/* | /etc/kez-erp | /etc/kez-erp/*)
      own=$((own + 1))
      grep -qxF "$p" <<<"$files" || fail "$p is read at run time but not in the package" ;;
    "$top"/* | "$build"/*) fail "$p of the source or build folder is read at run time: $(grep -lF "\"$p" "$traces"/*; grep -hF "\"$p" "$traces"/* | head -n 3)" ;;
  esac
done <<<"$touched"
ok "$(grep -c . <<<"$touched") paths touched at run time, $own of them the package's own"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all passed"
