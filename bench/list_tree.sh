#!/usr/bin/env bash
# Times listing a generated tree of files through a drop (bench_list_tree)
# against `find TREE -type f` on the same tree, in one run, with a warm
# cache, and prints the median of the per-round time ratios and the memory
# the file list holds per row.
#
# `find -type f` learns each entry's kind from the folder listing and never
# asks for a file's size; a drop must show every size, so it asks the file
# system once per file. The second peer, `find -type f -printf '%s %p\n'`,
# does the same work as the drop (kind and size of every file) and shows
# what that costs on this machine.
#
# Every tool is timed as a whole process (start, walk, exit), in an order
# that rotates from round to round; the drop's own time inside the process
# is reported too. With -B, the drop of another build (an older main, say)
# is timed in the same rounds on the same tree, and the two are compared
# round by round. This is a measurement, not a test: it exits 0 once the
# rounds have run.
#
#   bench/list_tree.sh [-r ROUNDS] [-n FILES] [-d WORK_FOLDER] [-b BUILD_FOLDER]
#                      [-B OTHER_BUILD_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=7
files=100000
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
other_build=""
while getopts "r:n:d:b:B:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    n) files=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    B) other_build=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-n FILES] [-d WORK_FOLDER] [-b BUILD_FOLDER] [-B OTHER_BUILD_FOLDER]" >&2
       exit 2 ;;
  esac
done

ours=$build/bench/bench_list_tree
if [ ! -x "$ours" ]; then
  echo "missing $ours: build the target bench_list_tree first" >&2
  exit 2
fi
other=""
if [ -n "$other_build" ]; then
  other=$other_build/bench/bench_list_tree
  [ -x "$other" ] || { echo "missing $other" >&2; exit 2; }
fi
for tool in find date awk sort wc; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d "$work_parent/qv-list-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree

"$ours" make "$tree" "$files"
found=$(find "$tree" -type f | wc -l)
if [ "$found" -ne "$files" ]; then
  echo "the tree holds $found files, not $files" >&2
  exit 1
fi

now_ns() { date +%s%N; }

# Warm the cache and check that the drop lists every file.
find "$tree" -type f >/dev/null
warm=$("$ours" list "$tree")
rows=$(sed -n 's/.*rows=\([0-9]*\).*/\1/p' <<<"$warm")
if [ "$rows" -ne "$files" ]; then
  echo "the drop listed $rows rows, not $files" >&2
  exit 1
fi

ratios=()
sized_ratios=()
inner_ratios=()
find_ms=()
sized_ms=()
ours_ms=()
last=""
time_find() {
  local t0 t1
  t0=$(now_ns); find "$tree" -type f >/dev/null; t1=$(now_ns)
  tf=$(( t1 - t0 ))
}
time_sized() {
  local t0 t1
  t0=$(now_ns); find "$tree" -type f -printf '%s %p\n' >/dev/null; t1=$(now_ns)
  ts=$(( t1 - t0 ))
}
time_ours() {
  local t0 t1
  t0=$(now_ns); last=$("$ours" list "$tree"); t1=$(now_ns)
  to=$(( t1 - t0 ))
}
other_last=""
other_ratios=()
other_ms=()
time_other() {
  local t0 t1
  [ -n "$other" ] || return 0
  t0=$(now_ns); other_last=$("$other" list "$tree"); t1=$(now_ns)
  tb=$(( t1 - t0 ))
}
for ((round = 1; round <= rounds; round++)); do
  case $(( round % 3 )) in
    1) time_find; time_sized; time_ours; time_other ;;
    2) time_ours; time_other; time_find; time_sized ;;
    0) time_other; time_sized; time_ours; time_find ;;
  esac
  if [ -n "$other" ]; then
    other_ratios+=("$(awk -v o="$to" -v b="$tb" 'BEGIN { printf "%.3f", o / b }')")
    other_ms+=("$(awk -v b="$tb" 'BEGIN { printf "%.1f", b / 1e6 }')")
  fi
  inner=$(sed -n 's/.* ms=\([0-9.]*\).*/\1/p' <<<"$last")
  ratios+=("$(awk -v o="$to" -v f="$tf" 'BEGIN { printf "%.3f", o / f }')")
  sized_ratios+=("$(awk -v o="$to" -v f="$ts" 'BEGIN { printf "%.3f", o / f }')")
  inner_ratios+=("$(awk -v o="$inner" -v f="$tf" 'BEGIN { printf "%.3f", o * 1e6 / f }')")
  find_ms+=("$(awk -v f="$tf" 'BEGIN { printf "%.1f", f / 1e6 }')")
  sized_ms+=("$(awk -v f="$ts" 'BEGIN { printf "%.1f", f / 1e6 }')")
  ours_ms+=("$(awk -v o="$to" 'BEGIN { printf "%.1f", o / 1e6 }')")
  printf 'round %d: find %s ms, find with sizes %s ms, drop process %s ms (walk inside %s ms)\n' \
    "$round" "${find_ms[-1]}" "${sized_ms[-1]}" "${ours_ms[-1]}" "$inner"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  printf "%s (min %s, max %s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

echo
echo "files: $files ($(find "$tree" -type d | wc -l) folders), rounds: $rounds"
echo "median find -type f:         $(median "${find_ms[@]}") ms"
echo "median drop (process):      $(median "${ours_ms[@]}") ms"
echo "median find with sizes:      $(median "${sized_ms[@]}") ms"
echo "median ratio drop / find:   $(median "${ratios[@]}")  (target: at most 3)"
echo "median ratio walk / find:   $(median "${inner_ratios[@]}")  (the drop alone, inside the process)"
echo "median ratio drop / find with sizes: $(spread "${sized_ratios[@]}")  (target: at most 1.2)"
echo "memory per row:             $(sed -n 's/.* bytes_per_row=\([0-9.]*\) .*/\1/p' <<<"$last") bytes in all, $(sed -n 's/.*path_bytes_per_row=\([0-9.]*\).*/\1/p' <<<"$last") of them the path"
echo "memory per row beyond path: $(sed -n 's/.*beyond_path=\([0-9.-]*\).*/\1/p' <<<"$last") bytes  (target: under 300)"
if [ -n "$other" ]; then
  echo "median drop of $other_build: $(median "${other_ms[@]}") ms"
  echo "median ratio drop / other build's drop: $(spread "${other_ratios[@]}")"
  echo "memory per row, other build: $(sed -n 's/.* bytes_per_row=\([0-9.]*\) .*/\1/p' <<<"$other_last") bytes in all"
fi
