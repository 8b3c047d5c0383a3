#!/usr/bin/env bash
# Makes the client's Debian package kez-erp_<version>_<arch>.deb (cmake/Package.cmake says what it holds) and prints
# its path last.
#   scripts/package.sh                    a Release build of the program in build-pkg/ (or $KEZ_PACKAGE_BUILD_DIR),
#                                         configured as scripts/build.sh configures (KEZ_CCACHE=1: through ccache)
#   scripts/package.sh --from-build DIR   the program of an existing build folder (the tests' build/, whatever its
#                                         build type): what is missing there is built first; the package test takes
#                                         this way, so that it does not compile the program a second time
# The package lands in the build folder's packages/ (or $KEZ_PACKAGE_OUT); the version is the build stamp's time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

build=
if [ "${1:-}" = --from-build ]; then
  [ $# -eq 2 ] || { echo "usage: scripts/package.sh [--from-build BUILD_FOLDER]" >&2; exit 2; }
  build=$(cd "$2" && pwd)
  [ -f "$build/CPackConfig.cmake" ] || { echo "package.sh: $build is no configured build folder" >&2; exit 1; }
  KEZ_BUILD_DIR=$build bash "$top/scripts/build.sh" kez-erp package_files >&2
elif [ $# -eq 0 ]; then
  build=${KEZ_PACKAGE_BUILD_DIR:-$top/build-pkg}
  KEZ_BUILD_DIR=$build KEZ_BUILD_TYPE=Release bash "$top/scripts/build.sh" kez-erp package_files >&2
else
  echo "usage: scripts/package.sh [--from-build BUILD_FOLDER]" >&2
  exit 2
fi

out=${KEZ_PACKAGE_OUT:-$build/packages}
mkdir -p "$out"
# Files a package writes are root's and readable by all, whoever runs this and whatever their umask.
umask 022
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$build" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out") >"$log" 2>&1; then
  cat "$log" >&2
  echo "package.sh: cpack failed" >&2
  exit 1
fi
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log" | tail -n 1)
[ -n "$deb" ] && [ -f "$deb" ] || { cat "$log" >&2; echo "package.sh: no package made" >&2; exit 1; }
echo "$deb"
