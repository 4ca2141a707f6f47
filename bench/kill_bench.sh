#!/usr/bin/env bash
# Times the kill run (bench_kill_files) against peer tools over the same
# files, side by side in one run, in two places: the file system of the work
# folder and a journalled ext4 image made in the work folder (loop-mounted
# with direct I/O to its backing file, without discard). For each
# comparison it prints the medians of the times and the minimum, median and
# maximum of the per-round ratios (ours / peer):
#
#   one pass over 1, 4 and 8 GiB, kept  vs  fio, O_DIRECT sequential writes
#                                           of 1 MiB at queue depth 16
#   one pass over 1 GiB, kept           vs  dd if=/dev/zero conv=notrunc,fsync
#   one pass over 1 GiB, deleted        vs  shred -n1 -u
#   three passes over 1 GiB, deleted    vs  shred -n3 -u
#   2000 x 4 KiB and 20000 x 1 KiB, deleted
#                                       vs  shred -n1 --remove=unlink
#                                       vs  find -delete (names only: the
#                                           floor of the metadata work)
#
# and the cost of "Verify after writing" over 1 GiB, against dd reading the
# file back from the device.
#
# Like against like: fio is timed by its own bandwidth report (bytes / bw),
# so its start-up is not counted; our run against it is timed by its own
# clock (-t: from the confirmed start to the end, the listing before it not
# counted). Every other tool, ours included, is timed as a whole process.
# `shred -u` renames each file several times and syncs the folder after each
# rename; `--remove=unlink` only unlinks, with no rename and no folder sync,
# while our run renames once, syncs the folder, deletes and syncs the folder
# again. shred writes a fresh pseudo-random stream, our run one pass block
# again and again.
#
# Same files, same state: before every timed command its input is made
# afresh in the same way (written through the device, synced), and the page
# cache is dropped (echo 3 > /proc/sys/vm/drop_caches), so that no tool finds
# the work of another in the cache. The order of the tools rotates from
# round to round. Before each round the load average and the busiest other
# processes are noted, and the summary says how busy the machine was.
#
# Needs root (for the cache drop and the loop mount), fio, mkfs.ext4 and
# losetup. Disk: at most about the largest size plus the image (the largest
# size and 2 GiB) at a time; everything is removed at the end. This is a
# measurement, not a test: it exits 0 once the rounds have run.
#
#   bench/kill_bench.sh [-r ROUNDS] [-s "GIB..."] [-d WORK_FOLDER]
#                       [-b BUILD_FOLDER] [-p "root image"] [-q] [-S]
#
# -s the sizes of the one-pass comparison against fio (default "1 4 8");
# -p the places (default both); -q leaves out the small-file comparisons;
# -S runs only the small-file comparisons.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=4
sizes="1 4 8"
places="root image"
small=1
large=1
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
while getopts "r:s:d:b:p:qS" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    s) sizes=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    p) places=$OPTARG ;;
    q) small=0 ;;
    S) large=0; sizes="" ;;
    *) sed -n '/^#   bench/,/^# -p/p' "$0" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "needs root: the page cache is dropped and the image loop-mounted" >&2
  exit 2
fi
ours=$build/bench/bench_kill_files
if [ ! -x "$ours" ]; then
  echo "missing $ours: build the target bench_kill_files first" >&2
  exit 2
fi
command -v fio >/dev/null || "$root/scripts/setup.sh"
for tool in fio shred dd split find date awk sort python3 mkfs.ext4 losetup \
  mount umount; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

largest=1
for s in $sizes; do [ "$s" -gt "$largest" ] && largest=$s; done

work=$(mktemp -d -p "$work_parent" qv-kill-bench.XXXXXX)
loop=""
cleanup() {
  if mountpoint -q "$work/mnt" 2>/dev/null; then umount "$work/mnt"; fi
  if [ -n "$loop" ]; then losetup -d "$loop" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The places: "root" is a folder on the work folder's file system, "image"
# the mounted ext4 image.
declare -A place_dir
place_dir[root]=$work/root
mkdir "$work/root"
if [[ " $places " == *" image "* ]]; then
  truncate -s $(((largest + 2) * 1024))M "$work/ext4.img"
  mkfs.ext4 -q -F -E nodiscard -O has_journal "$work/ext4.img"
  loop=$(losetup --direct-io=on --show -f "$work/ext4.img")
  mkdir "$work/mnt"
  mount -o nodiscard "$loop" "$work/mnt"
  mkdir "$work/mnt/b"
  place_dir[image]=$work/mnt/b
fi

drop_cache() {
  sync
  echo 3 > /proc/sys/vm/drop_caches
}

# make_big DIR MIB: DIR holds only "big", MIB MiB of zeros written through
# the device (not sparse), synced, with the page cache dropped.
make_big() {
  find "$1" -mindepth 1 -delete
  dd if=/dev/zero of="$1/big" bs=16M count=$(($2 / 16)) oflag=direct \
    conv=fsync status=none
  drop_cache
}

# make_small DIR COUNT BYTES: DIR/small holds COUNT files of BYTES random
# bytes, synced, with the page cache dropped.
make_small() {
  find "$1" -mindepth 1 -delete
  mkdir "$1/small"
  head -c $(($2 * $3)) /dev/urandom > "$1/seed"
  (cd "$1/small" && split -b "$3" -a 5 -d "$1/seed" f)
  rm -f "$1/seed"
  drop_cache
}

# Seconds the command took as a whole process, on stdout.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

# Our one pass over DIR/big, kept, by the run's own clock.
ours_clocked() {
  local out
  out=$("$ours" -t -n 1 "$1/big") || { echo "failed: ours on $1" >&2; return 1; }
  awk -F= '/^run_ns=/ { printf "%.3f\n", $2 / 1e9 }' <<<"$out"
}

# fio over DIR/big of MIB MiB: its bytes over its own bandwidth.
fio_clocked() {
  fio --name=seq --filename="$1/big" --rw=write --bs=1M --iodepth=16 \
    --ioengine=libaio --direct=1 --size="$2"M --end_fsync=1 \
    --output-format=json 2>/dev/null |
    python3 -c 'import json, sys
w = json.load(sys.stdin)["jobs"][0]["write"]
print("%.3f" % (w["io_bytes"] / w["bw_bytes"]))'
}

# Each "tool" is a function of the place's folder that makes its own input
# and prints its time.
big_ours() { make_big "$1" "$2"; ours_clocked "$1"; }
big_fio() { make_big "$1" "$2"; fio_clocked "$1" "$2"; }
g1_ours_kept() { make_big "$1" 1024; seconds "$ours" -n 1 "$1/big"; }
g1_dd() {
  make_big "$1" 1024
  seconds dd if=/dev/zero of="$1/big" conv=notrunc,fsync bs=1M count=1024 \
    status=none
}
g1_ours_u() { make_big "$1" 1024; seconds "$ours" -n 1 -u "$1/big"; }
g1_shred_u() { make_big "$1" 1024; seconds shred -n1 -u "$1/big"; }
three_ours() { make_big "$1" 1024; seconds "$ours" -n 3 -u "$1/big"; }
three_shred() { make_big "$1" 1024; seconds shred -n3 -u "$1/big"; }
small_ours() { make_small "$1" "$2" "$3"; seconds "$ours" -n 1 -u "$1"/small/f*; }
small_shred() {
  make_small "$1" "$2" "$3"
  seconds shred -n1 --remove=unlink "$1"/small/f*
}
small_find() {
  make_small "$1" "$2" "$3"
  seconds find "$1/small" -type f -delete
}

# The comparisons: name|label|target ("-": none)|ours|peer...|
# Each tool is "function arg...", the place's folder put first.
comparisons=()
for s in $sizes; do
  mib=$((s * 1024))
  comparisons+=("fio$s|$s GiB, 1 pass, kept vs fio O_DIRECT qd16|1.1|big_ours $mib|big_fio $mib")
done
if [ "$large" -eq 1 ]; then comparisons+=(
  "dd|1 GiB, 1 pass, kept vs dd conv=notrunc,fsync|1.2|g1_ours_kept|g1_dd"
  "shred_u|1 GiB, 1 pass, deleted vs shred -n1 -u|0.8|g1_ours_u|g1_shred_u"
  "three|1 GiB, 3 passes, deleted vs shred -n3 -u|0.8|three_ours|three_shred"
); fi
if [ "$small" -eq 1 ]; then
  comparisons+=(
    "s4k|2000 x 4 KiB, deleted vs shred -n1 --remove=unlink; vs find -delete|0.5|small_ours 2000 4096|small_shred 2000 4096|small_find 2000 4096"
    "s1k|20000 x 1 KiB, deleted vs shred -n1 --remove=unlink; vs find -delete|0.5|small_ours 20000 1024|small_shred 20000 1024|small_find 20000 1024"
  )
fi

busy_log=""
note_busy() {
  local load procs
  read -r load _ _ procs _ < /proc/loadavg
  busy_log+="$load ${procs%/*}"$'\n'
  echo "  load $load, running $procs; busiest others:" \
    "$(ps -eo pcpu=,comm= --sort=-pcpu | grep -v -e ' ps$' -e bench_kill |
      head -3 | awk '{ printf "%s %s%%; ", $2, $1 }')" >&2
}

declare -A times
for ((r = 0; r < rounds; r++)); do
  echo "round $((r + 1)) of $rounds" >&2
  note_busy
  for place in $places; do
    dir=${place_dir[$place]}
    for c in "${comparisons[@]}"; do
      IFS='|' read -r -a f <<<"$c"
      name=${f[0]}
      tools=("${f[@]:3}")
      n=${#tools[@]}
      declare -a got=()
      for ((k = 0; k < n; k++)); do
        # Rotates the order: round r starts with tool r mod n.
        i=$(((k + r) % n))
        read -r fn args <<<"${tools[$i]}"
        # shellcheck disable=SC2086
        got[$i]=$($fn "$dir" $args)
      done
      times[$place.$name]+="${got[*]}"$'\n'
      unset got
    done
    find "$dir" -mindepth 1 -delete
  done
done

# The read-back's cost, on the first place: "plain verified dd" per round.
verify_times=""
vdir=${place_dir[${places%% *}]}
vrounds=$rounds
[ "$large" -eq 1 ] || vrounds=0
for ((r = 0; r < vrounds; r++)); do
  echo "verify round $((r + 1)) of $rounds" >&2
  if [ $((r % 2)) -eq 0 ]; then
    tp=$(g1_ours_kept "$vdir")
    make_big "$vdir" 1024
    tv=$(seconds "$ours" -n 1 -v "$vdir/big")
    drop_cache
    td=$(seconds dd if="$vdir/00000001" of=/dev/null iflag=direct bs=4M status=none)
  else
    make_big "$vdir" 1024
    tv=$(seconds "$ours" -n 1 -v "$vdir/big")
    drop_cache
    td=$(seconds dd if="$vdir/00000001" of=/dev/null iflag=direct bs=4M status=none)
    tp=$(g1_ours_kept "$vdir")
  fi
  verify_times+="$tp $tv $td"$'\n'
done
note_busy
find "$vdir" -mindepth 1 -delete

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR/2] + v[NR/2 + 1]) / 2 }'; }
# stats: "min/median/max" of the numbers on stdin.
stats() {
  local v
  v=$(sort -g)
  printf "%.3f/%.3f/%.3f" "$(head -1 <<<"$v")" "$(median <<<"$v")" \
    "$(tail -1 <<<"$v")"
}

echo "Note: shred writes a fresh pseudo-random stream on every pass; this program"
echo "writes one pass block again and again (re-derived before each pass). The"
echo "bytes written are as many, but the work of making them is not the same."
echo "The image: ext4 with a journal, on a loop device (direct I/O to its"
echo "backing file in the work folder), mounted without discard."
echo
printf "%-6s %-66s %8s %8s %20s %6s\n" "place" \
  "comparison ($rounds rounds; times are medians)" "ours s" "peer s" \
  "ratio min/med/max" "target"
for place in $places; do
  for c in "${comparisons[@]}"; do
    IFS='|' read -r -a f <<<"$c"
    name=${f[0]}
    label=${f[1]}
    goal=${f[2]}
    data=${times[$place.$name]}
    n=$((${#f[@]} - 3))
    t_ours=$(awk 'NF { print $1 }' <<<"$data" | median)
    for ((k = 2; k <= n; k++)); do
      t_peer=$(awk -v k="$k" 'NF { print $k }' <<<"$data" | median)
      ratios=$(awk -v k="$k" 'NF { printf "%.4f\n", $1 / $k }' <<<"$data")
      r_med=$(median <<<"$ratios")
      shown_goal=$goal
      [ "$k" -gt 2 ] && shown_goal="-"
      verdict=$(awk -v r="$r_med" -v t="$shown_goal" \
        'BEGIN { print (t == "-") ? "" : (r <= t) ? "met" : "MISSED" }')
      shown_label=$label
      [ "$k" -gt 2 ] && shown_label="  (the same, vs the next peer)"
      printf "%-6s %-66s %8.3f %8.3f %20s %6s %s\n" "$place" "$shown_label" \
        "$t_ours" "$t_peer" "$(stats <<<"$ratios")" "$shown_goal" "$verdict"
    done
  done
done

if [ "$large" -eq 1 ]; then
echo
v_ratios=$(awk 'NF { printf "%.4f\n", ($2 - $1) / $3 }' <<<"$verify_times")
v_med=$(median <<<"$v_ratios")
printf "%-6s %-66s %8s %8s %20s %6s\n" "place" \
  "verify after writing ($rounds rounds; medians)" "cost s" "dd s" \
  "ratio min/med/max" "target"
printf "%-6s %-66s %8.3f %8.3f %20s %6s %s\n" "${places%% *}" \
  "1 GiB, 1 pass: (verified - plain) vs dd iflag=direct" \
  "$(awk 'NF { print $2 - $1 }' <<<"$verify_times" | median)" \
  "$(awk 'NF { print $3 }' <<<"$verify_times" | median)" \
  "$(stats <<<"$v_ratios")" "1.2" \
  "$(awk -v r="$v_med" 'BEGIN { print (r <= 1.2) ? "met" : "MISSED" }')"
fi

echo
echo "How busy the machine was ($(nproc) CPUs), noted before each round and at the end:"
echo "  1-minute load average min/median/max: $(awk 'NF { print $1 }' <<<"$busy_log" | stats)"
echo "  runnable tasks min/median/max: $(awk 'NF { print $2 }' <<<"$busy_log" | stats)"
