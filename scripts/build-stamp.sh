#!/usr/bin/env bash
# Writes the program's build stamp (app/main/MainForm.cpp reads it) as a small C++ unit: the date and time, in UTC, of the
# commit the sources are checked out at, so that every build of one commit carries the same stamp on every machine
# and a build of another commit another one. Without a repository (sources unpacked from an archive, no git) the
# time is SOURCE_DATE_EPOCH when set, else the newest modification time of the program's sources.
# The file is rewritten only when its text changes: an unchanged stamp recompiles nothing, and since the stamp is
# the file's text, a compiler cache can never hand back an object with another stamp. Its first line names the time
# in seconds, which the package's version is made of (cmake/PackageVersion.cmake).
#   scripts/build-stamp.sh <source folder> <output .cpp>
set -euo pipefail
src=$1
out=$2

epoch=
from=
if command -v git >/dev/null 2>&1 && epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
  from="commit $(git -C "$src" log -1 --format=%h 2>/dev/null)"
elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
  from="SOURCE_DATE_EPOCH"
else
  parts=()
  for p in app framework grid report resources CMakeLists.txt; do
    [ -e "$src/$p" ] && parts+=("$src/$p")
  done
  epoch=$( ( [ ${#parts[@]} -eq 0 ] || find "${parts[@]}" -type f -printf '%T@\n' ) | sort -n | tail -n 1 | cut -d. -f1)
  from="newest source file"
fi
case $epoch in
  '' | *[!0-9]*) echo "build-stamp: no time for the stamp (from $from)" >&2; exit 1 ;;
esac

# The compiler's own spelling of a date and a time ("Dec 14 2026", "07:05:09"), which the program already reads.
date_text=$(LC_ALL=C date -u -d "@$epoch" '+%b %e %Y')
time_text=$(LC_ALL=C date -u -d "@$epoch" '+%H:%M:%S')

mkdir -p "$(dirname "$out")"
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
cat >"$tmp" <<EOF
// Made by scripts/build-stamp.sh from the $from, time $epoch; not to be edited.
extern const char KezBuildDateText[];
extern const char KezBuildTimeText[];
const char KezBuildDateText[] = "$date_text";
const char KezBuildTimeText[] = "$time_text";
EOF
if cmp -s "$tmp" "$out"; then
  exit 0
fi
mv -f "$tmp" "$out"
trap - EXIT
