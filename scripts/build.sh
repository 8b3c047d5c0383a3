#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KEZ_BUILD_DIR); arguments name targets to build.
# With ccache installed the compiler runs through it, keyed on paths relative to the checkout, so other checkouts
# and clean clones on the same machine reuse what was compiled once; precompiled headers and unity builds are then
# left off, since a precompiled header differs between checkouts and would make every lookup miss, and a unity batch
# would recompile its neighbours with every edited file. Without ccache (or with CCACHE_DISABLE=1, a cold build, or
# while the cache is still empty) both are on: a precompiled header per layer and the units of each target compiled
# in batches. The choice is made when the build folder is configured and kept with it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KEZ_BUILD_DIR:-$top/build}
jobs=${KEZ_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
  extra=()
  # KEZ_CCACHE=1 compiles through ccache, 0 never; unset, through ccache once its cache holds a build's worth of
  # objects. A cache that holds nothing yet (a fresh machine) saves nothing on this build, and there the batches and
  # precompiled headers build the tree in half the time (fresh clone, 2 cores: 26 min against 50).
  use_ccache=0
  if command -v ccache >/dev/null && [ -z "${CCACHE_DISABLE:-}" ]; then
    case "${KEZ_CCACHE:-auto}" in
      1) use_ccache=1 ;;
      auto)
        cached=$(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }')
        [ "${cached:-0}" -ge "${KEZ_CCACHE_WARM:-500}" ] && use_ccache=1 ;;
    esac
  fi
  if [ "$use_ccache" = 1 ]; then
    extra=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
           -DKEZ_UNITY_BUILD=OFF)
  fi
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KEZ_BUILD_TYPE:-RelWithDebInfo} "${extra[@]}" >/dev/null
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# No time_macros: a unit that uses __DATE__ or __TIME__ is then compiled anew rather than handed back with the clock
# of an earlier compile (the program's build stamp comes from the commit, scripts/build-stamp.sh).
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
