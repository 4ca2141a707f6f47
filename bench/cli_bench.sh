#!/usr/bin/env bash
# Times the console program (quilvarden-kill) against the headless engine
# (bench_kill_files: the same kill run with no command line, no walk
# messages, no progress and no signals) and against `shred -n1 -u`, on the
# same disk, in one run, and prints the medians and the minimum, median and
# maximum of the per-round ratios:
#
#   one pass over a BIG_MIB MiB file, deleted
#   2000 files of 4 KiB in a folder, deleted (-r for the console program)
#
# The console program's target is at most 1.05 times the engine. Like
# against like: both of ours run with -u and one pass and write no message
# (the engine's record has none; the console program's default message is
# timed apart, as its cost); the console program with -y, off a terminal
# (standard error is a file), so it asks nothing and draws no progress, as
# in a script; and once more at a pty (`script`) with its progress drawn,
# to show what drawing costs. Each timed command gets
# freshly written input, made and synced before its clock starts; the order
# of the tools rotates from round to round. A measurement, not a test: it
# exits 0 once the rounds have run.
#
#   bench/cli_bench.sh [-r ROUNDS] [-m BIG_MIB] [-d WORK_FOLDER] [-b BUILD_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
big_mib=1024
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
while getopts "r:m:d:b:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    m) big_mib=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-m BIG_MIB] [-d WORK_FOLDER] [-b BUILD_FOLDER]" >&2
       exit 2 ;;
  esac
done

cli=$build/quilvarden-kill
engine=$build/bench/bench_kill_files
for p in "$cli" "$engine"; do
  [ -x "$p" ] || { echo "missing $p: build it first" >&2; exit 2; }
done
for tool in shred dd split date awk sort script; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d -p "$work_parent" qv-cli-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
small_count=2000
small_bytes=4096

make_big() {
  rm -rf "$work/in"; mkdir "$work/in"
  dd if=/dev/zero of="$work/in/big" bs=1M count="$big_mib" conv=fsync status=none
  sync
}
make_small() {
  rm -rf "$work/in"; mkdir -p "$work/in/small"
  head -c $((small_count * small_bytes)) /dev/urandom >"$work/seed"
  (cd "$work/in/small" && split -b $small_bytes -a 5 -d "$work/seed" f)
  rm -f "$work/seed"
  sync
}

# Seconds the command took; its output goes to a file, so that standard
# error is no terminal.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/log" 2>&1 || { echo "failed: $* ($(cat "$work/log"))" >&2; return 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}
# The same at a pty: the console program draws its progress there.
at_pty() {
  script -q -e -c "$(printf '%q ' "$@")" /dev/null
}

big_cli() { make_big; seconds "$cli" -q -y -u -n 1 --no-message "$work/in/big"; }
big_cli_message() { make_big; seconds "$cli" -q -y -u -n 1 "$work/in/big"; }
big_cli_pty() {
  make_big
  seconds at_pty "$cli" -y -u -n 1 --no-message "$work/in/big"
}
big_engine() { make_big; seconds "$engine" -u -n 1 "$work/in/big"; }
big_shred() { make_big; seconds shred -n1 -u "$work/in/big"; }
small_cli() {
  make_small
  seconds "$cli" -q -y -u -r -n 1 --no-message "$work/in/small"
}
small_cli_pty() {
  make_small
  seconds at_pty "$cli" -y -u -r -n 1 --no-message "$work/in/small"
}
small_engine() { make_small; seconds "$engine" -u -n 1 "$work/in/small"; }
small_shred() { make_small; seconds shred -n1 -u "$work"/in/small/f*; }

# name|functions, each timed once per round, their order rotating.
sets=(
  "big|big_cli big_engine big_shred big_cli_pty big_cli_message"
  "small|small_cli small_engine small_shred small_cli_pty"
)
declare -A times
for ((r = 0; r < rounds; r++)); do
  echo "round $((r + 1)) of $rounds" >&2
  for s in "${sets[@]}"; do
    IFS='|' read -r name fns <<<"$s"
    read -r -a list <<<"$fns"
    n=${#list[@]}
    for ((i = 0; i < n; i++)); do
      fn=${list[$(((i + r) % n))]}
      times[$fn]+="$($fn)"$'\n'
    done
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR/2] + v[NR/2 + 1]) / 2 }'; }
# ratio A B GOAL LABEL: per-round ratios of A's times to B's.
ratio() {
  local a=${times[$1]} b=${times[$2]} goal=$3 label=$4 ratios
  ratios=$(paste <(awk 'NF' <<<"$a") <(awk 'NF' <<<"$b") |
    awk '{ printf "%.4f\n", $1 / $2 }')
  local ta tb rmin rmed rmax verdict
  ta=$(awk 'NF' <<<"$a" | median); tb=$(awk 'NF' <<<"$b" | median)
  rmin=$(sort -g <<<"$ratios" | head -1); rmax=$(sort -g <<<"$ratios" | tail -1)
  rmed=$(median <<<"$ratios")
  verdict=$(awk -v r="$rmed" -v t="$goal" \
    'BEGIN { print (t == "-") ? "" : (r <= t) ? "met" : "MISSED" }')
  printf "%-52s %7.3f %7.3f %7.3f/%7.3f/%7.3f %6s  %s\n" "$label" "$ta" "$tb" \
    "$rmin" "$rmed" "$rmax" "$goal" "$verdict"
}
printf "%-52s %7s %7s %23s %6s\n" "comparison ($rounds rounds; medians in s)" \
  "ours" "other" "ratio min/median/max" "target"
ratio big_cli big_engine 1.05 "${big_mib} MiB, 1 pass, deleted: command line vs engine"
ratio big_cli_pty big_engine - "  the same at a terminal, progress drawn"
ratio big_cli_message big_engine - "  with the default message (50 bytes a pass)"
ratio big_cli big_shred - "${big_mib} MiB, 1 pass, deleted: command line vs shred -n1 -u"
ratio small_cli small_engine 1.05 "$small_count x 4 KiB, deleted: command line vs engine"
ratio small_cli_pty small_engine - "  the same at a terminal, progress drawn"
ratio small_cli small_shred - "$small_count x 4 KiB, deleted: command line vs shred -n1 -u"
