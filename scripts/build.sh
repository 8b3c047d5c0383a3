#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KEZ_BUILD_DIR); arguments name targets to build.
# By default the tree is built as on a fresh machine: a precompiled header per layer and the units of each target
# compiled in batches (unity builds), so that what CI builds is what a new machine builds (two units of a batch that
# each define a helper of one name fail only there). With KEZ_CCACHE=1 (a developer's checkout) the compiler runs
# through ccache instead, keyed on paths relative to the checkout, so other checkouts on the same machine reuse what
# was compiled once; precompiled headers and unity builds are then left off, since a precompiled header differs
# between checkouts and would make every lookup miss, and a unity batch would recompile its neighbours with every
# edited file. The choice is made when the build folder is configured and kept with it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KEZ_BUILD_DIR:-$top/build}
jobs=${KEZ_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
  extra=()
  # KEZ_CCACHE=1 compiles through ccache; otherwise the batches and precompiled headers build the tree, as on a
  # fresh machine, in half the time a cold ccache build takes (fresh clone, 2 cores: 26 min against 50).
  use_ccache=0
  if command -v ccache >/dev/null && [ -z "${CCACHE_DISABLE:-}" ] && [ "${KEZ_CCACHE:-0}" = 1 ]; then
    use_ccache=1
  fi
  if [ "$use_ccache" = 1 ]; then
    extra=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
           -DKEZ_UNITY_BUILD=OFF)
  fi
  # KEZ_CMAKE_ARGS: further options for a new build folder (KEZ_CMAKE_ARGS=-DKEZ_DB_DRIVER=libpq).
  read -r -a more <<< "${KEZ_CMAKE_ARGS:-}"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KEZ_BUILD_TYPE:-RelWithDebInfo} "${extra[@]}" "${more[@]}" \
    >/dev/null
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
