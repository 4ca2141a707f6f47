#!/usr/bin/env bash
# How the window answers while one large file is destroyed: this tree's
# window (BUILD_FOLDER/bench/bench_window_answers, default build/) side by
# side with the window of COMMIT (default 0fc4a25, where each file was
# written on the window's thread), built in the same run into a scratch
# folder. The helper bench/window_answers.cc is built into COMMIT's tree in
# its newest version whose includes that tree has (the sources moved
# between folders since; for 0fc4a25 that is the version of d385144, which
# added it). Each round drops a 2 GiB file and a small one on the real
# window (offscreen), starts a 3-pass run and clicks STOP from another
# thread after a delay that varies from round to round, then prints, per
# version and as medians:
#
#   longest_gap_ms   the longest time the event loop did not run
#   stop_latency_ms  click on STOP until the run no longer runs
#   write_stop_ms    click on STOP until the last file data was written
#   next_touched     whether the small file was changed after the click
#
# This is a measurement, not a test: it always exits 0 once the rounds have
# run.
#
#   bench/window_bench.sh [-r ROUNDS] [-d WORK_FOLDER] [-b BUILD_FOLDER]
#                         [-c COMMIT]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
commit=0fc4a25
while getopts "r:d:b:c:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    c) commit=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-d WORK_FOLDER] [-b BUILD_FOLDER]" \
         "[-c COMMIT]" >&2
       exit 2 ;;
  esac
done

ours=$build/bench/bench_window_answers
if [ ! -x "$ours" ]; then
  echo "missing $ours: build the target bench_window_answers first" >&2
  exit 2
fi
for tool in git tar cmake fallocate awk sort; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d -p "$work_parent" qv-window-bench.XXXXXX)
old_src=$work/old-src
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# The earlier version, with this benchmark's helper added to its bench/:
# the newest version of the helper whose every include the old tree has.
mkdir "$old_src"
git -C "$root" archive "$commit" | tar -x -C "$old_src"
helper=""
for version in $(git -C "$root" log --format=%h -- bench/window_answers.cc); do
  git -C "$root" show "$version:bench/window_answers.cc" >"$work/helper.cc"
  missing=$(sed -n 's/^#include "\(.*\)"$/\1/p' "$work/helper.cc" |
    while read -r header; do
      [ -f "$old_src/$header" ] || echo "$header"
    done)
  if [ -z "$missing" ]; then helper=$version; break; fi
done
if [ -z "$helper" ]; then
  echo "no version of bench/window_answers.cc builds in $commit's tree" >&2
  exit 2
fi
echo "building $commit with the helper of $helper" >&2
cp "$work/helper.cc" "$old_src/bench/window_answers.cc"
cat >>"$old_src/bench/CMakeLists.txt" <<'CMAKE'
if(TARGET bench_window_answers)
  target_link_libraries(bench_window_answers PRIVATE qv_ui)
endif()
CMAKE
cmake -S "$old_src" -B "$work/old-build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$work/old-build" --target bench_window_answers \
  -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
old=$work/old-build/bench/bench_window_answers

export QT_QPA_PLATFORM=offscreen
big=$work/big
next=$work/next

# Runs one version once; prints its four figures.
one() {
  local tool=$1 stop_ms=$2
  rm -f "$big" "$next"
  fallocate -l 2G "$big"
  echo "next file" >"$next"
  sync
  "$tool" -n 3 -s "$stop_ms" "$big" "$next" 2>/dev/null |
    sed -e 's/[a-z_]*=//g'
}

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR/2] + v[NR/2 + 1]) / 2 }'; }

rows_new=""
rows_old=""
for ((r = 0; r < rounds; r++)); do
  # The click lands in different phases of the passes.
  stop_ms=$((700 + (r * 1300) % 5000))
  echo "round $((r + 1)) of $rounds (STOP after $stop_ms ms)" >&2
  if [ $((r % 2)) -eq 0 ]; then
    rows_new+="$(one "$ours" $stop_ms)"$'\n'
    rows_old+="$(one "$old" $stop_ms)"$'\n'
  else
    rows_old+="$(one "$old" $stop_ms)"$'\n'
    rows_new+="$(one "$ours" $stop_ms)"$'\n'
  fi
done

printf "%-28s %10s %10s %10s %10s\n" "2 GiB, 3 passes ($rounds rounds)" \
  "gap ms" "stop ms" "write ms" "next hit"
for v in new old; do
  if [ $v = new ]; then data=$rows_new; name="this tree"; else
    data=$rows_old; name="$commit"; fi
  echo "$data" | awk -v n="$name" 'NF { printf "  %-26s %10s %10s %10s %10s\n",
    n, $1, $2, $3, $4 }'
  gap=$(awk 'NF { print $1 }' <<<"$data" | median)
  lat=$(awk 'NF { print $2 }' <<<"$data" | median)
  wst=$(awk 'NF { print $3 }' <<<"$data" | median)
  hit=$(awk 'NF { s += $4 } END { print s + 0 }' <<<"$data")
  printf "%-28s %10s %10s %10s %10s\n" "$name, median" "$gap" "$lat" "$wst" \
    "$hit of $rounds"
done
