#!/usr/bin/env bash
# Times the kill run (bench_kill_files) against peer tools on the same disk,
# in one run, and prints the median of the per-round time ratios:
#
#   one pass over a 1 GiB file     vs  shred -n1 -u
#   one pass over a 1 GiB file     vs  dd if=/dev/zero conv=notrunc,fsync bs=1M
#   three passes over a 1 GiB file vs  shred -n3 -u
#   2000 files of 4 KiB, one pass  vs  shred -n1 -u over the same files
#
# Against shred both tools delete (-u). dd only overwrites in place, so
# against dd our run keeps the file (renamed, not deleted): freeing the
# blocks of a 1 GiB file is the file system's own cost, not the write path's.
#
# Every timed command gets freshly written input of the same kind, made and
# synced before its clock starts. Within a round the order of the two tools
# alternates from round to round. This is a measurement, not a test: it
# always exits 0 once the rounds have run.
#
#   bench/kill_bench.sh [-r ROUNDS] [-d WORK_FOLDER] [-b BUILD_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
while getopts "r:d:b:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-d WORK_FOLDER] [-b BUILD_FOLDER]" >&2
       exit 2 ;;
  esac
done

ours=$build/bench/bench_kill_files
if [ ! -x "$ours" ]; then
  echo "missing $ours: build the target bench_kill_files first" >&2
  exit 2
fi
for tool in shred dd split date awk sort; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d -p "$work_parent" qv-kill-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

big_mib=1024
small_count=2000
small_bytes=4096

# A 1 GiB file of zeros, on the device and not sparse.
make_big() {
  rm -f "$work/big"
  dd if=/dev/zero of="$work/big" bs=1M count=$big_mib conv=fsync status=none
  sync
}

# $small_count files of $small_bytes random bytes in a fresh folder.
make_small() {
  rm -rf "$work/small"
  mkdir "$work/small"
  head -c $((small_count * small_bytes)) /dev/urandom > "$work/seed"
  (cd "$work/small" && split -b $small_bytes -a 5 -d "$work/seed" f)
  rm -f "$work/seed"
  sync
}

# Seconds the command took, on stdout; the command's own output is dropped.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

one_ours() { make_big; seconds "$ours" -n 1 -u "$work/big"; }
one_shred() { make_big; seconds shred -n1 -u "$work/big"; }
one_kept() {
  make_big
  seconds "$ours" -n 1 "$work/big"
  rm -f "$work"/0000000?
}
one_dd() {
  make_big
  seconds dd if=/dev/zero of="$work/big" conv=notrunc,fsync bs=1M \
    count=$big_mib status=none
  rm -f "$work/big"
}
three_ours() { make_big; seconds "$ours" -n 3 -u "$work/big"; }
three_shred() { make_big; seconds shred -n3 -u "$work/big"; }
small_ours() { make_small; seconds "$ours" -n 1 -u "$work"/small/f*; }
small_shred() { make_small; seconds shred -n1 -u "$work"/small/f*; }

# Runs the pair `ours peer` once, the order alternating with the round.
# Prints "ours_time peer_time".
pair() {
  local round=$1 a=$2 b=$3 ta tb
  if [ $((round % 2)) -eq 0 ]; then
    ta=$($a); tb=$($b)
  else
    tb=$($b); ta=$($a)
  fi
  echo "$ta $tb"
}

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR/2] + v[NR/2 + 1]) / 2 }'; }

declare -A times
names=(one_shred one_dd three_shred small_shred)
for ((r = 0; r < rounds; r++)); do
  echo "round $((r + 1)) of $rounds" >&2
  read -r o p < <(pair $r one_ours one_shred);     times[one_shred]+="$o $p"$'\n'
  ours_deleting=$o
  read -r o p < <(pair $r one_kept one_dd);        times[one_dd]+="$o $p"$'\n'
  # For information: the deleting run of this round against dd.
  times[one_dd_u]+="$ours_deleting $p"$'\n'
  read -r o p < <(pair $r three_ours three_shred); times[three_shred]+="$o $p"$'\n'
  read -r o p < <(pair $r small_ours small_shred); times[small_shred]+="$o $p"$'\n'
done

declare -A label=(
  [one_shred]="1 GiB, 1 pass, -u      vs shred -n1 -u"
  [one_dd]="1 GiB, 1 pass, kept    vs dd conv=fsync"
  [one_dd_u]="1 GiB, 1 pass, -u      vs dd conv=fsync"
  [three_shred]="1 GiB, 3 passes, -u    vs shred -n3 -u"
  [small_shred]="2000 x 4 KiB, -u       vs shred -n1 -u")
declare -A target=([one_shred]=0.8 [one_dd]=1.2 [one_dd_u]=- [three_shred]=0.8
                   [small_shred]=1.0)
names+=(one_dd_u)

printf "%-40s %9s %9s %7s %7s\n" "comparison ($rounds rounds, medians)" \
  "ours s" "peer s" "ratio" "target"
for n in "${names[@]}"; do
  data=${times[$n]}
  t_ours=$(awk 'NF { print $1 }' <<<"$data" | median)
  t_peer=$(awk 'NF { print $2 }' <<<"$data" | median)
  ratio=$(awk 'NF { printf "%.4f\n", $1 / $2 }' <<<"$data" | median)
  verdict=$(awk -v r="$ratio" -v t="${target[$n]}" \
    'BEGIN { print (t == "-") ? "(no target)" : (r <= t) ? "met" : "MISSED" }')
  printf "%-40s %9.3f %9.3f %7.3f %7s  %s\n" "${label[$n]}" "$t_ours" \
    "$t_peer" "$ratio" "${target[$n]}" "$verdict"
done
