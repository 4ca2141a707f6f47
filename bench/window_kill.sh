#!/usr/bin/env bash
# Times the real window destroying many small files, from a confirmed
# "K I L L" to "Done.", against the same run without a window
# (bench_kill_files -t) on an identical tree in the same round, and against
# `shred -n1 -u` and `find -delete` over the same number of files. One pass,
# "Delete files" on, no funny message: the bytes, renames, deletes and syncs
# of the window and of the headless run are the same.
#
# The window runs under a private Xvfb server and is driven as a user drives
# it: the folder is given on the command line (listed as if dropped), the
# mouse clicks "K I L L" and the confirmation is answered with the key "y".
# The window's benchmark hook (the environment variable QUILVARDEN_BENCH_LOG,
# unset everywhere else) notes when the run starts after the confirmation
# and when it shows "Done."; that span is the window's time. The headless
# run reports its own span in the same way; shred and find are timed as
# whole processes.
#
# In each round every tool gets a fresh tree of the same shape, and the
# order of the tools rotates from round to round. Printed: per file count,
# the median time per file of each, and the minimum, median and maximum of
# the per-round ratios. This is a measurement, not a test: it exits 0 once
# the rounds have run.
#
#   bench/window_kill.sh [-r ROUNDS] [-n "COUNTS"] [-s BYTES] [-d WORK_FOLDER]
#                        [-b BUILD_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=5
counts="1000 10000"
bytes=64
work_parent=${TMPDIR:-/var/tmp}
build=${QV_BUILD_DIR:-$root/build}
while getopts "r:n:s:d:b:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    n) counts=$OPTARG ;;
    s) bytes=$OPTARG ;;
    d) work_parent=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-r ROUNDS] [-n \"COUNTS\"] [-s BYTES] [-d WORK_FOLDER] [-b BUILD_FOLDER]" >&2
       exit 2 ;;
  esac
done

program=$build/quilvarden
engine=$build/bench/bench_kill_files
for f in "$program" "$engine"; do
  [ -x "$f" ] || { echo "missing $f: build it first" >&2; exit 2; }
done
for tool in Xvfb xauth xdotool xwininfo shred find split head date awk sort od; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 2; }
done

work=$(mktemp -d -p "$work_parent" qv-window-kill.XXXXXX)
xvfb_pid=""
qv_pid=""
cleanup() {
  local pid
  for pid in $qv_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# --- The X server -----------------------------------------------------------

cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
touch "$work/xauth-server" "$work/xauth"
xauth -q -f "$work/xauth-server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  -auth "$work/xauth-server" 9>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 15 grep -q '^[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$work/display")"
xauth -q -f "$work/xauth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
x() { DISPLAY=$display XAUTHORITY=$work/xauth timeout 30 "$@"; }

# --- Trees and the settings record ----------------------------------------

# A fresh folder $1 with $2 files of $bytes random bytes.
make_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  head -c $(($2 * bytes)) /dev/urandom | (cd "$1" && split -b "$bytes" -a 6 -d - f)
  sync
}

le32() {
  local v=$1
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))"
  printf "\\x$(printf %02x $((v >> 16 & 255)))\\x$(printf %02x $((v >> 24)))"
}
u8() { printf "\\x$(printf %02x "$1")"; }

# The 108-byte record: English, a window of 760 x 460 at 40,30, one
# instance not enforced, "Delete files" on, one pass, no funny message.
write_record() {
  {
    u8 40; u8 0; u8 0; u8 0
    le32 40; le32 30; le32 760; le32 460
    u8 0; u8 0; u8 0; u8 0
    head -c 12 /dev/zero
    u8 1; u8 0; u8 0; u8 0
    le32 1
    le32 407; le32 118; le32 103
    head -c 51 /dev/zero
    u8 0
  } >"$1"
  [ "$(stat -c %s "$1")" -eq 108 ] || { echo "bad record" >&2; exit 1; }
}

# --- One timed run of each tool; each prints nanoseconds ---------------------

now_ns() { date +%s%N; }

files_left() { find "$1" -type f | head -1 | grep -q .; }

time_window() {
  local tree=$1 count=$2 home=$work/home log=$work/bench.log
  make_tree "$tree" "$count"
  rm -rf "$home" "$log"
  mkdir -p "$home/.config/quilvarden" "$home/run"
  chmod 0700 "$home" "$home/.config" "$home/.config/quilvarden" "$home/run"
  write_record "$home/.config/quilvarden/Options"
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" XAUTHORITY="$work/xauth" \
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QUILVARDEN_BENCH_LOG="$log" \
    "$program" "$tree" >"$work/quilvarden.log" 2>&1 &
  qv_pid=$!
  local win
  win=$(x xdotool search --all --sync --onlyvisible --pid "$qv_pid" --name '^Quilvarden$' | head -1)
  [ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
  sleep 1  # the listing of the folder and the first paint
  local wx wy ww wh
  read -r wx wy ww wh < <(x xwininfo -id "$win" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  # "K I L L" sits centred in the client area, 44 pixels above its bottom.
  x xdotool mousemove --sync $((wx + ww / 2)) $((wy + wh - 44))
  x xdotool click 1
  local box
  box=$(x xdotool search --all --sync --onlyvisible --pid "$qv_pid" --name '^Question$' | head -1)
  x xdotool windowfocus --sync "$box" || true
  x xdotool key y
  wait_for 900 grep -qs ' done$' "$log" || { echo "no Done. after 900 s" >&2; exit 1; }
  if files_left "$tree"; then echo "the window left files behind" >&2; exit 1; fi
  kill "$qv_pid"
  wait "$qv_pid" 2>/dev/null || true
  qv_pid=""
  awk '$2 == "killing" && !s { s = $1 } $2 == "done" { d = $1 }
       END { print d - s }' "$log"
}

time_engine() {
  make_tree "$1" "$2"
  local out
  out=$("$engine" -n 1 -u -t "$1")
  if files_left "$1"; then echo "the headless run left files behind" >&2; exit 1; fi
  sed -n 's/^run_ns=//p' <<<"$out"
}

time_shred() {
  make_tree "$1" "$2"
  local t0 t1
  t0=$(now_ns); shred -n1 -u "$1"/f*; t1=$(now_ns)
  echo $((t1 - t0))
}

time_find() {
  make_tree "$1" "$2"
  local t0 t1
  t0=$(now_ns); find "$1" -delete; t1=$(now_ns)
  echo $((t1 - t0))
}

# --- The rounds ---------------------------------------------------------------

tools=(window engine shred find)
declare -A ns
for ((r = 0; r < rounds; r++)); do
  for count in $counts; do
    echo "round $((r + 1)) of $rounds, $count files" >&2
    for ((k = 0; k < ${#tools[@]}; k++)); do
      tool=${tools[$(((k + r) % ${#tools[@]}))]}
      ns[$tool,$count]+="$("time_$tool" "$work/tree" "$count") "
    done
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR/2] + v[NR/2 + 1]) / 2 }'; }
# "min/median/max" of the per-round ratios of two lists of times.
ratios() {
  paste <(tr ' ' '\n' <<<"$1" | awk NF) <(tr ' ' '\n' <<<"$2" | awk NF) |
    awk '{ print $1 / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR/2] + v[NR/2 + 1]) / 2
      printf "%.3f/%.3f/%.3f", v[1], m, v[NR] }'
}
per_file_ms() { tr ' ' '\n' <<<"$1" | awk NF | median | awk -v n="$2" '{ printf "%.3f", $1 / 1e6 / n }'; }

echo "$rounds rounds, files of $bytes bytes, one pass, deleted; the machine's load"
echo "average was $(cut -d' ' -f1-3 /proc/loadavg) at the end"
for count in $counts; do
  w=${ns[window,$count]} e=${ns[engine,$count]} s=${ns[shred,$count]} f=${ns[find,$count]}
  echo
  echo "$count files: median ms per file: window $(per_file_ms "$w" "$count")," \
    "headless run $(per_file_ms "$e" "$count"), shred -n1 -u $(per_file_ms "$s" "$count")," \
    "find -delete $(per_file_ms "$f" "$count")"
  echo "  window / headless run   (min/median/max): $(ratios "$w" "$e")  (target: at most 1.5 for 10000 files)"
  echo "  window / shred -n1 -u   (min/median/max): $(ratios "$w" "$s")"
  echo "  window / find -delete   (min/median/max): $(ratios "$w" "$f")"
  echo "  headless / shred -n1 -u (min/median/max): $(ratios "$e" "$s")"
done
