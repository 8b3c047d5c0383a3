#!/usr/bin/env bash
# One fuzzing campaign of a target on its corpus, in one process (no fork mode: a target sets up once and keeps
# its application, fonts and grids for every input), then what it found that adds coverage merged back into the
# corpus folder. Prints the figures: inputs a second, runs, corpus size before and after, coverage at the start
# and at the end, crashes (reproducers under the work folder).
#   fuzz/campaign.sh <target> [seconds] [build folder]     e.g. fuzz/campaign.sh rtf_reader 1800
# The build folder (default build-fuzz) is configured with -DKEZ_FUZZ=ON and clang; see fuzz/CMakeLists.txt.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=${2:-1800}
build=${3:-$top/build-fuzz}
declare -A corpus_of=(
  [layout_reader]=layout [emf_player]=emf [rtf_reader]=rtf [saved_report]=qrp [lzw_decode]=lzw
  [zuz_document]=zuz [axis_bars]=axisbars [storage_stream]=storage [data_grid_layout]=datagrid
  [grid_layout_store]=gridlayoutstore [vcldbif]=vcldbif [text_import]=textimport [filter_parser]=filterparser
  [picture_reader]=picture)
name=${corpus_of[$target]:?unknown target $target}
program=$build/fuzz/fuzz_$target
corpus=$top/fuzz/corpus/$name
work=${KEZ_FUZZ_WORK:-${TMPDIR:-/tmp}/kez-fuzz}/$target
rm -rf "$work"
mkdir -p "$work/new" "$work/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/fuzz/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
before=$(ls "$corpus" | wc -l)
# New inputs go to the first folder; the corpus folder is only read. The grid and report targets reach tens of
# thousands of features per input: the entropic schedule's bookkeeping of their frequencies then costs more than
# running the input (a tenth of the inputs a second), so the plain schedule is the default.
status=0
# shellcheck disable=SC2086
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -max_len=65536 ${KEZ_FUZZ_FLAGS--entropic=0} \
  -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$work/new" "$corpus" >"$work/log" 2>&1 || status=$?
merged=ok
"$program" -merge=1 "$corpus" "$work/new" >"$work/merge.log" 2>&1 || merged="failed (exit $?; $work/merge.log)"
after=$(ls "$corpus" | wc -l)
start=$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$work/log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
end=$(grep -E '^#[0-9]+' "$work/log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | tail -1 || true)
runs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]+[0-9]+' "$work/log" | grep -oE '[0-9]+$' || true)
rate=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]+[0-9]+' "$work/log" | grep -oE '[0-9]+$' || true)
crashes=$(ls "$work/crashes" | wc -l)
echo "$target: ${rate:-?} exec/s, ${runs:-?} runs, corpus $before -> $after, start ${start:-?}, end ${end:-?}," \
  "crashes $crashes (exit $status; log $work/log), merge $merged"
