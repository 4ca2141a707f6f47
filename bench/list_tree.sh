#!/usr/bin/env bash
# Times listing two generated trees through a drop against find on the same
# tree, in one run, with a warm cache, and prints for each the time ratios
# (median, min and max over the rounds), how long the window's event loop
# went without running while the drop was listed, and the memory the file
# list holds per row:
#
#   wide  FILES small files in 1 000 folders three levels deep;
#   deep  DEPTH folders one in the other, each holding one small file, so
#         that the deepest paths are far longer than PATH_MAX.
#
# The drop (bench_list_tree list) is the window's own: the walk on the
# walker's thread, the rows added on the thread of an event loop that ticks
# every 5 ms, over a window without a screen; the longest time between two
# ticks is the longest the window did not answer. Where the Qt window's
# helper is built (bench_list_window), the same drop of the wide tree is
# measured on the real window, offscreen.
#
# The peers: `find TREE -printf '%s %p\n'` (the size and path of every
# entry) and `find TREE -type f -printf '%s %p\n'` (of every file: the work
# a drop does, which must show every size). Every tool is timed as a whole
# process (start, walk, exit), in an order that rotates from round to round.
# With -B, the drop of another build (an older main, say) is timed in the
# same rounds. This is a measurement, not a test: it exits 0 once the
# rounds have run.
#
#   bench/list_tree.sh [-r ROUNDS] [-n FILES] [-D DEPTH] [-d WORK_FOLDER]
#                      [-b BUILD_FOLDER] [-B OTHER_BUILD_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=7
files=1000000
depth=10000
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
other_build=""
while getopts "r:n:D:d:b:B:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    n) files=$OPTARG ;;
    D) depth=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    B) other_build=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-n FILES] [-D DEPTH] [-d WORK_FOLDER]" \
         "[-b BUILD_FOLDER] [-B OTHER_BUILD_FOLDER]" >&2
       exit 2 ;;
  esac
done

ours=$build/bench/bench_list_tree
if [ ! -x "$ours" ]; then
  echo "missing $ours: build the target bench_list_tree first" >&2
  exit 2
fi
window=$build/bench/bench_list_window
[ -x "$window" ] || window=""
other=""
if [ -n "$other_build" ]; then
  other=$other_build/bench/bench_list_tree
  [ -x "$other" ] || { echo "missing $other" >&2; exit 2; }
fi
for tool in find date awk sort wc sed; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d "$work_parent/qv-list-tree.XXXXXX")
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
ms_of() { awk -v t="$1" 'BEGIN { printf "%.1f", t / 1e6 }'; }
field() { sed -n "s/.*\\b$1=\\([0-9.-]*\\).*/\\1/p" <<<"$2"; }
spread() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  printf "%s (min %s, max %s)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

# Times the drop of TREE against both peers for the rounds; `$2` is the
# number of files the drop must list.
bench_tree() {
  local name=$1 tree=$2 expected=$3
  local warm rows
  find "$tree" -printf '%s %p\n' >/dev/null
  warm=$("$ours" list "$tree")
  rows=$(field rows "$warm")
  if [ "$rows" -ne "$expected" ]; then
    echo "the drop of the $name tree listed $rows rows, not $expected" >&2
    exit 1
  fi
  local all_r=() files_r=() gaps=() ours_ms=() all_ms=() files_ms=()
  local other_r=() other_ms=()
  local t0 t1 ta tf to tb last other_last=""
  time_all() { t0=$(now_ns); find "$tree" -printf '%s %p\n' >/dev/null; t1=$(now_ns); ta=$((t1 - t0)); }
  time_files() { t0=$(now_ns); find "$tree" -type f -printf '%s %p\n' >/dev/null; t1=$(now_ns); tf=$((t1 - t0)); }
  time_ours() { t0=$(now_ns); last=$("$ours" list "$tree"); t1=$(now_ns); to=$((t1 - t0)); }
  time_other() {
    [ -n "$other" ] || return 0
    t0=$(now_ns); other_last=$("$other" list "$tree"); t1=$(now_ns); tb=$((t1 - t0))
  }
  for ((round = 1; round <= rounds; round++)); do
    case $(( round % 3 )) in
      1) time_all; time_files; time_ours; time_other ;;
      2) time_ours; time_other; time_all; time_files ;;
      0) time_other; time_files; time_ours; time_all ;;
    esac
    all_r+=("$(ratio "$to" "$ta")")
    files_r+=("$(ratio "$to" "$tf")")
    gaps+=("$(field longest_gap_ms "$last")")
    ours_ms+=("$(ms_of "$to")")
    all_ms+=("$(ms_of "$ta")")
    files_ms+=("$(ms_of "$tf")")
    if [ -n "$other" ]; then
      other_r+=("$(ratio "$to" "$tb")")
      other_ms+=("$(ms_of "$tb")")
    fi
    printf '%s round %d: find %s ms, find -type f %s ms, drop %s ms (walk %s ms, longest gap %s ms)\n' \
      "$name" "$round" "${all_ms[-1]}" "${files_ms[-1]}" "${ours_ms[-1]}" \
      "$(field ms "$last")" "${gaps[-1]}"
  done
  echo
  echo "$name tree: $expected files, $(find "$tree" -type d | wc -l) folders, $rounds rounds"
  echo "  drop (process):                   $(spread "${ours_ms[@]}") ms"
  echo "  find -printf:                     $(spread "${all_ms[@]}") ms"
  echo "  find -type f -printf:             $(spread "${files_ms[@]}") ms"
  echo "  ratio drop / find -printf:        $(spread "${all_r[@]}")"
  echo "  ratio drop / find -type f -printf: $(spread "${files_r[@]}")"
  echo "  longest gap of the event loop:    $(spread "${gaps[@]}") ms  (target: at most 100)"
  if [ -n "$other" ]; then
    echo "  drop of $other_build:  $(spread "${other_ms[@]}") ms"
    echo "  ratio drop / other build's drop:  $(spread "${other_r[@]}")"
  fi
  local memory
  memory=$("$ours" memory "$tree")
  echo "  memory per row:                   $(field bytes_per_row "$memory") bytes in all, $(field path_bytes_per_row "$memory") of them the path, $(field beyond_path "$memory") beyond it"
  echo
}

wide=$work/wide
deep=$work/deep
"$ours" make "$wide" "$files"
"$ours" deep "$deep" "$depth"
found=$(find "$wide" -type f | wc -l)
if [ "$found" -ne "$files" ]; then
  echo "the wide tree holds $found files, not $files" >&2
  exit 1
fi

bench_tree wide "$wide" "$files"
echo "  (target for a million files: the drop at most 1.2 x find)"
echo
bench_tree deep "$deep" "$depth"
echo "  (target for 10 000 levels: the drop at most 3 x find -printf)"

if [ -n "$window" ]; then
  gaps=()
  for ((round = 1; round <= rounds; round++)); do
    line=$(QT_QPA_PLATFORM=offscreen "$window" "$wide" 2>/dev/null)
    gaps+=("$(field longest_gap_ms "$line")")
    printf 'Qt window round %d: listed in %s ms, longest gap %s ms\n' \
      "$round" "$(field ms "$line")" "${gaps[-1]}"
  done
  echo "Qt window (offscreen), drop of the wide tree: longest gap of the event loop $(spread "${gaps[@]}") ms  (target: at most 100)"
fi
