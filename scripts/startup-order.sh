#!/usr/bin/env bash
# Writes app/StartupFunctions.txt: the program's own functions that run from its start until its login dialog has
# appeared and the program waits for the user (the dialog activated and painted), one mangled name a line, sorted,
# then the earlier list's other functions (those of the windows made once a login is accepted). The link of kez-erp
# gathers them into one stretch of code (app/CMakeLists.txt), so that starting touches a few hundred kilobytes of
# the program's code instead of pages scattered over all of it. A stale list costs only that gain, never a
# behaviour: run this again after large changes to what the start does.
#
# Runs the client built in build/ under valgrind (callgrind) on a virtual display, against a throwaway cluster
# (scripts/with-test-db.sh), until it is idle after its first window is mapped; needs valgrind, Xvfb and xwininfo
# (scripts/install-deps.sh installs them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KEZ_BUILD_DIR:-$top/build}
if [ -z "${KEZ_TEST_PGHOST:-}" ]; then
  KEZ_JOBS=${KEZ_JOBS:-3} bash "$top/scripts/build.sh" kez-erp
  exec bash "$top/scripts/with-test-db.sh" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/kez-order.XXXXXX)
xpid=; cpid=
cleanup() {
  [ -n "$cpid" ] && kill "$cpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The start-up account of the demo data, as a workstation has it (the test login's version check would end in an
# error box).
mkdir -p "$work/config/kez-erp"
printf '[Startup]\nUser=%s\nPassword=%s\nServer=%s\nDatabase=%s\n' kez_start kez-start-demo \
  "$KEZ_TEST_PGHOST" "$KEZ_TEST_PGDB" > "$work/config/kez-erp/kez-erp.ini"
exec 3> "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")
# The server reports its display a moment before it takes connections.
for _ in $(seq 50); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config KEZ_VERIFY=0 \
  valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$work/callgrind.out" \
  "$build/app/kez-erp" >"$work/client.log" 2>&1 &
cpid=$!
shown=
for _ in $(seq 600); do
  # The client's window (by its process) exists, named, a while before it is mapped.
  id=$(DISPLAY=$display xwininfo -root -children 2>/dev/null | awk '/Авторизация/ {print $1; exit}')
  if [ -n "$id" ] && DISPLAY=$display xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $cpid\$" &&
    DISPLAY=$display xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    shown=1
    break
  fi
  kill -0 "$cpid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "the login dialog did not appear; the client's output:" >&2
  cat "$work/client.log" >&2
  exit 1
fi
# What ran until the map is written out now (callgrind.out.1); the dialog is mapped while its owner is still being
# made, and the start goes on (the other windows are created, the dialog is activated and painted) until the
# program waits for the user: recorded up to then (callgrind.out), when it has used no more than a tick of CPU
# time a half second (valgrind's own polling) for two seconds (at most five minutes).
callgrind_control --dump=map "$cpid" >/dev/null
ticks() { awk '{sub(/.*\) /, ""); print $12 + $13}' "/proc/$cpid/stat" 2>/dev/null || echo -1; }
last=-1; still=0
for _ in $(seq 600); do
  now=$(ticks)
  if [ "$last" -ge 0 ] && [ "$now" -le $((last + 1)) ]; then still=$((still + 1)); else still=0; fi
  last=$now
  [ "$still" -ge 4 ] && break
  sleep 0.5
done
kill -TERM "$cpid" 2>/dev/null || true
wait "$cpid" || true
cpid=

# callgrind names a function ("fn=", "cfn=") by a number after its first mention. Its objects are not trusted (it
# may put the program's own code under "???"): a function counts when the program defines a symbol of its name.
nm --defined-only "$build/app/kez-erp" | awk '$2 ~ /^[tTwW]$/ {print $3}' > "$work/symbols"
# The functions that ran until the map come first, then those that ran after it: the link lays them out in this
# order, so that the code the dialog needs to appear stays together.
# (callgrind numbers its dumps, .1 on; the part after the last dump is the unnumbered file, or the last number.)
dumps=$(ls "$work"/callgrind.out.* 2>/dev/null | sort -V || true)
[ -f "$work/callgrind.out" ] && dumps="$dumps $work/callgrind.out"
# The earlier list's functions that did not run this time (the windows made once a login is accepted) follow, as
# the earlier list had them: their code stays together for the login.
grep -v '^#' "$top/app/StartupFunctions.txt" > "$work/earlier" 2>/dev/null || true
# shellcheck disable=SC2086
python3 - "$work/symbols" "$work/earlier" $dumps > "$top/app/StartupFunctions.txt" <<'EOF'
import re, sys
own = set(line.strip() for line in open(sys.argv[1]))
def ran(path):
    functions, names = {}, set()
    for line in open(path, errors='replace'):
        m = re.match(r'c?fn=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
        if not m:
            continue
        if m.group(2) is not None:
            functions[m.group(1)] = m.group(2)
        name = re.sub(r"'\d+$", '', functions.get(m.group(1), ''))  # callgrind's mark of a recursion level
        if line.startswith('fn=') and name in own:
            names.add(name)
            # A constructor or destructor is named by its complete-object symbol, its code's section by the
            # base-object one, which the complete-object symbol often only aliases.
            for whole, base in (('C1E', 'C2E'), ('D1E', 'D2E')):
                if whole in name:
                    names.add(name.replace(whole, base, 1))
    return names
seen = set()
for n, path in enumerate(sys.argv[3:]):
    names = ran(path) - seen
    if n:
        print('# after the login dialog was mapped')
    for name in sorted(names):
        print(name)
    seen |= names
earlier = [line.strip() for line in open(sys.argv[2]) if line.strip() in own and line.strip() not in seen]
if earlier:
    print('# made once a login is accepted (the earlier list\'s entries that did not run before it)')
    for name in earlier:
        print(name)
EOF
# A start that went wrong (an error shown instead of the dialog) would gather the wrong code.
if ! grep -q '^_ZN7TForm2310FormCreateEP7TObject$' "$top/app/StartupFunctions.txt" ||
  grep -q '^_Z16ShowAppExceptionP7TObjectP9Exception$' "$top/app/StartupFunctions.txt"; then
  echo "the client did not reach its login dialog cleanly; its output:" >&2
  cat "$work/client.log" >&2
  git -C "$top" checkout -- app/StartupFunctions.txt 2>/dev/null || true
  exit 1
fi
echo "$(grep -vc '^#' "$top/app/StartupFunctions.txt") functions written to app/StartupFunctions.txt"
