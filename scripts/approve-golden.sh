#!/usr/bin/env bash
# Approves the pictures the golden-image tests drew last: copies NAME.png (every picture drawn when no NAME is
# given) from the tests' output folder ($KEZ_GOLDEN_OUT, else kez-golden-out in the temporary folder) over
# tests/data/golden/NAME.png. Look at the picture and its .diff.png first; commit the approved picture with the
# change that drew it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${KEZ_GOLDEN_OUT:-${TMPDIR:-/tmp}/kez-golden-out}
dest=$top/tests/data/golden
mkdir -p "$dest"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$out"/*.png; do
    [ -e "$f" ] || continue
    case $f in *.diff.png) continue ;; esac
    names+=("$(basename "$f" .png)")
  done
fi
[ ${#names[@]} -gt 0 ] || { echo "approve-golden.sh: no drawn pictures in $out" >&2; exit 1; }
for n in "${names[@]}"; do
  [ -f "$out/$n.png" ] || { echo "approve-golden.sh: no $out/$n.png" >&2; exit 1; }
  cp "$out/$n.png" "$dest/$n.png"
  echo "approved $dest/$n.png"
done
