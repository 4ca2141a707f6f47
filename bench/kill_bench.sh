#!/usr/bin/env bash
# Times the kill run (bench_kill_files) against peer tools on the same disk,
# in one run, and prints the minimum, median and maximum of the per-round
# time ratios (ours / peer) beside the median times:
#
#   one pass over a 1 GiB file, deleted  vs  shred -n1 -u
#   one pass over a 1 GiB file, deleted  vs  shred -n1 --remove=unlink
#   one pass over a 1 GiB file, kept     vs  shred -n1 (kept)
#   one pass over a 1 GiB file, kept     vs  dd if=/dev/zero conv=notrunc,fsync
#   three passes over a 1 GiB file, del. vs  shred -n3 -u
#   2000 files of 4 KiB, deleted         vs  shred -n1 -u, and --remove=unlink
#   2000 files of 4 KiB, kept            vs  shred -n1 (kept)
#
# and the cost of "Verify after writing": a one-pass run over a 1 GiB file
# (kept) with the read-back, less the same run without it, against dd
# reading the file that run left (iflag=direct, so from the device) in the
# same round.
#
# Like against like: a run that deletes is compared with shred deleting, a
# run that keeps its files (renamed) with shred keeping them. `shred -u`
# renames each file several times and syncs the folder after every rename
# before it unlinks; `--remove=unlink` only unlinks, with no rename and no
# folder sync, while our run renames once, syncs the folder, deletes and
# syncs the folder again: against it the figure shows what those syncs cost.
# dd only overwrites in place. The work is not identical in one more way,
# which the output says: shred writes a fresh pseudo-random stream, while
# our run writes one pass block again and again.
#
# Every timed command gets freshly written input of the same kind, made and
# synced before its clock starts. Within a round the order of the two tools
# alternates from round to round. This is a measurement, not a test: it
# always exits 0 once the rounds have run.
#
#   bench/kill_bench.sh [-r ROUNDS] [-m BIG_MIB] [-d WORK_FOLDER] [-b BUILD_FOLDER]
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

small_count=2000
small_bytes=4096

# A file of $big_mib MiB of zeros, on the device and not sparse.
make_big() {
  rm -f "$work/big" "$work"/0000000?
  dd if=/dev/zero of="$work/big" bs=1M count="$big_mib" conv=fsync status=none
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

big_ours_u() { make_big; seconds "$ours" -n 1 -u "$work/big"; }
big_ours_kept() { make_big; seconds "$ours" -n 1 "$work/big"; }
big_shred_u() { make_big; seconds shred -n1 -u "$work/big"; }
big_shred_unlink() { make_big; seconds shred -n1 --remove=unlink "$work/big"; }
big_shred_kept() { make_big; seconds shred -n1 "$work/big"; }
big_dd() {
  make_big
  seconds dd if=/dev/zero of="$work/big" conv=notrunc,fsync bs=1M \
    count="$big_mib" status=none
}
three_ours() { make_big; seconds "$ours" -n 3 -u "$work/big"; }
three_shred() { make_big; seconds shred -n3 -u "$work/big"; }
small_ours_u() { make_small; seconds "$ours" -n 1 -u "$work"/small/f*; }
small_ours_kept() { make_small; seconds "$ours" -n 1 "$work"/small/f*; }
small_shred_u() { make_small; seconds shred -n1 -u "$work"/small/f*; }
small_shred_unlink() {
  make_small
  seconds shred -n1 --remove=unlink "$work"/small/f*
}
small_shred_kept() { make_small; seconds shred -n1 "$work"/small/f*; }
big_ours_verify() { make_big; seconds "$ours" -n 1 -v "$work/big"; }
# The file a kept run left behind, read from the device.
big_dd_read() {
  seconds dd if="$work/00000001" of=/dev/null iflag=direct bs=4M status=none
}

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

# The comparisons, in the order they are run and shown: name, our command,
# the peer's command, label, target ratio ("-" for none).
comparisons=(
  "big_u|big_ours_u|big_shred_u|${big_mib} MiB, 1 pass, deleted vs shred -n1 -u|0.8"
  "big_unlink|big_ours_u|big_shred_unlink|${big_mib} MiB, 1 pass, deleted vs shred -n1 --remove=unlink|-"
  "big_kept|big_ours_kept|big_shred_kept|${big_mib} MiB, 1 pass, kept vs shred -n1|-"
  "big_dd|big_ours_kept|big_dd|${big_mib} MiB, 1 pass, kept vs dd conv=fsync|1.2"
  "three|three_ours|three_shred|${big_mib} MiB, 3 passes, deleted vs shred -n3 -u|0.8"
  "small_u|small_ours_u|small_shred_u|$small_count x 4 KiB, deleted vs shred -n1 -u|1.0"
  "small_unlink|small_ours_u|small_shred_unlink|$small_count x 4 KiB, deleted vs shred -n1 --remove=unlink|-"
  "small_kept|small_ours_kept|small_shred_kept|$small_count x 4 KiB, kept vs shred -n1|-"
)

declare -A times
for ((r = 0; r < rounds; r++)); do
  echo "round $((r + 1)) of $rounds" >&2
  for c in "${comparisons[@]}"; do
    IFS='|' read -r name a b _ _ <<<"$c"
    read -r o p < <(pair "$r" "$a" "$b")
    times[$name]+="$o $p"$'\n'
  done
done

# The read-back's cost: "plain verified dd" per round.
verify_times=""
for ((r = 0; r < rounds; r++)); do
  echo "verify round $((r + 1)) of $rounds" >&2
  if [ $((r % 2)) -eq 0 ]; then
    tp=$(big_ours_kept); tv=$(big_ours_verify); td=$(big_dd_read)
  else
    tv=$(big_ours_verify); td=$(big_dd_read); tp=$(big_ours_kept)
  fi
  verify_times+="$tp $tv $td"$'\n'
done

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR/2] + v[NR/2 + 1]) / 2 }'; }

echo "Note: shred writes a fresh pseudo-random stream on every pass; this program"
echo "writes one pass block again and again (re-derived before each pass). The"
echo "bytes written are as many, but the work of making them is not the same."
echo
printf "%-58s %8s %8s %23s %7s\n" "comparison ($rounds rounds; times are medians)" \
  "ours s" "peer s" "ratio min/median/max" "target"
for c in "${comparisons[@]}"; do
  IFS='|' read -r name _ _ label goal <<<"$c"
  data=${times[$name]}
  t_ours=$(awk 'NF { print $1 }' <<<"$data" | median)
  t_peer=$(awk 'NF { print $2 }' <<<"$data" | median)
  ratios=$(awk 'NF { printf "%.4f\n", $1 / $2 }' <<<"$data")
  r_min=$(sort -g <<<"$ratios" | head -1)
  r_max=$(sort -g <<<"$ratios" | tail -1)
  r_med=$(median <<<"$ratios")
  verdict=$(awk -v r="$r_med" -v t="$goal" \
    'BEGIN { print (t == "-") ? "" : (r <= t) ? "met" : "MISSED" }')
  printf "%-58s %8.3f %8.3f %7.3f/%7.3f/%7.3f %7s  %s\n" "$label" "$t_ours" \
    "$t_peer" "$r_min" "$r_med" "$r_max" "$goal" "$verdict"
done

echo
v_plain=$(awk 'NF { print $1 }' <<<"$verify_times" | median)
v_verify=$(awk 'NF { print $2 }' <<<"$verify_times" | median)
v_dd=$(awk 'NF { print $3 }' <<<"$verify_times" | median)
v_ratios=$(awk 'NF { printf "%.4f\n", ($2 - $1) / $3 }' <<<"$verify_times")
v_min=$(sort -g <<<"$v_ratios" | head -1)
v_max=$(sort -g <<<"$v_ratios" | tail -1)
v_med=$(median <<<"$v_ratios")
v_verdict=$(awk -v r="$v_med" 'BEGIN { print (r <= 1.2) ? "met" : "MISSED" }')
printf "%-58s %8s %8s %23s %7s\n" "verify after writing ($rounds rounds; medians)" \
  "cost s" "dd s" "ratio min/median/max" "target"
printf "%-58s %8.3f %8.3f %7.3f/%7.3f/%7.3f %7s  %s\n" \
  "${big_mib} MiB, 1 pass: (verified - plain) vs dd iflag=direct" \
  "$(awk -v a="$v_verify" -v b="$v_plain" 'BEGIN { print a - b }')" "$v_dd" \
  "$v_min" "$v_med" "$v_max" "1.2" "$v_verdict"
printf "  (plain run %.3f s, verified run %.3f s)\n" "$v_plain" "$v_verify"
