#!/usr/bin/env bash
# End-to-end test: the real program on a private X server, used as a user uses
# it.
#
# Usage: run_e2e.sh QUILVARDEN DRAG_SOURCE WINDOW_STATE ARTEFACT_DIR [SCENARIO...]
#
# Starts its own Xvfb with openbox, then runs the scenarios named (all when
# none is), each with a fresh HOME and XDG folders and a stored settings
# record. In "delete" and "keep" it builds a real tree, drags it from a
# second process into the program's window (a real drag through XDND, moved
# by xdotool), presses "K I L L", answers the confirmation, waits for the run
# to end and presses "Exit". Then it checks the disk:
#   - "delete": every listed file is gone, and a hard link kept outside the
#     tree shows that its bytes were overwritten first;
#   - "keep": every listed file is renamed to eight hex digits in its folder,
#     the names counting up from 00000001;
# in both, that each listed file's bytes keep their size, begin with the pass
# message and hold no run of the original; that everything else (symlinks
# and their targets, the FIFO, files outside the tree, files beside a dropped
# file) is unchanged byte for byte; that the program ended with exit code 1;
# and that the settings file is the 108-byte record with the expected fields.
# "stop" clicks STOP while a large file is written (see run_stop_scenario);
# "placement" closes and starts the window, maximised and not, through the
# window manager, which WINDOW_STATE (window_state.cc) asks to maximise,
# restore and close it (see placement_scenario.sh); "TERM", "HUP" and
# "INT" send that signal during a large file, "twice" SIGTERM and SIGHUP
# together (see signal_scenario.sh).
#
# Screenshots and logs go to ARTEFACT_DIR. Every process it starts is ended
# when it exits, and every wait is bounded.

set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 QUILVARDEN DRAG_SOURCE WINDOW_STATE ARTEFACT_DIR [SCENARIO...]" >&2
  exit 2
fi
qv_bin=$1
source_bin=$2
state_bin=$3
artefacts=$4
shift 4
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(delete keep stop placement TERM HUP INT twice)
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool xauth xprop xwininfo import cmp od sha256sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
for bin in "$qv_bin" "$source_bin" "$state_bin"; do
  if [ ! -x "$bin" ]; then
    echo "FAIL: $bin is not built" >&2
    exit 1
  fi
done

mkdir -p "$artefacts"
rm -f "$artefacts"/*.png "$artefacts"/*.log
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-e2e.XXXXXX")
started_pids=()
xvfb_pid=""
display=""
phase="start-up"

log() { printf '[e2e %s] %s\n' "$(date +%T)" "$*"; }
fail() {
  printf 'FAIL (%s): %s\n' "$phase" "$*" >&2
  exit 1
}

screenshot() {
  [ -n "$display" ] || return 0
  DISPLAY=$display XAUTHORITY=$tmp/xauth timeout 20 \
    import -window root "$artefacts/$1.png" 2>/dev/null || true
}

# Ends a process this script started: TERM, a bounded wait, then KILL.
end_process() {
  local pid=$1 i
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local rc=$?
  trap - EXIT
  [ "$rc" -eq 0 ] || screenshot "failure-$phase"
  for f in "$tmp"/*.log; do
    [ -e "$f" ] && cp "$f" "$artefacts/" || true
  done
  local pid
  for pid in "${started_pids[@]}"; do end_process "$pid"; done
  [ -n "$xvfb_pid" ] && end_process "$xvfb_pid"
  chmod -R u+rwX "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
  if [ "$rc" -eq 0 ]; then log "PASS"; fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP PIPE

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

x() { DISPLAY=$display XAUTHORITY=$tmp/xauth timeout 15 "$@"; }

# --- The X server -----------------------------------------------------------

window_manager_ready() {
  x xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_x_server() {
  phase="x-server"
  local cookie
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  # The server takes every cookie of its file, whatever display it names.
  touch "$tmp/xauth-server" "$tmp/xauth"
  xauth -q -f "$tmp/xauth-server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    -auth "$tmp/xauth-server" 9>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 15 grep -q '^[0-9]' "$tmp/display" || fail "Xvfb did not start"
  display=":$(head -1 "$tmp/display")"
  xauth -q -f "$tmp/xauth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
  x xdotool getdisplaygeometry >/dev/null || fail "cannot reach $display"
  log "Xvfb on $display"
  # A window manager, so windows get frames as on a desktop: the stored
  # placement must then still come back exactly as it was stored. Its home
  # is here, so that nothing it writes (its log) reaches the user's.
  if command -v openbox >/dev/null; then
    mkdir -p "$tmp/wm-home"
    HOME=$tmp/wm-home XDG_CONFIG_HOME=$tmp/wm-home/.config \
      XDG_CACHE_HOME=$tmp/wm-home/.cache XDG_DATA_HOME=$tmp/wm-home/.local/share \
      XDG_STATE_HOME=$tmp/wm-home/.local/state \
      DISPLAY=$display XAUTHORITY=$tmp/xauth openbox >"$tmp/openbox.log" 2>&1 &
    started_pids+=("$!")
    wait_for 10 window_manager_ready || fail "openbox did not start"
    log "openbox running"
  fi
}

# --- The tree ---------------------------------------------------------------

listed=()       # the regular files the drop must list, exact paths
listed_size=()  # their sizes, all different
# Adds a regular file of $2 random bytes at $1 that the drop must list. A
# copy keeps the original bytes; a hard link outside the data folder (the
# witness) shows what reached the file, even after it is deleted.
listed_file() {
  head -c "$2" /dev/urandom >"$1"
  cp -- "$1" "$orig/${#listed[@]}"
  ln -- "$1" "$witness/${#listed[@]}"
  listed+=("$1")
  listed_size+=("$2")
}
# A file that nothing may touch.
kept_file() { head -c "$2" /dev/urandom >"$1"; }

build_tree() {
  local d=$1
  orig=$work/orig
  witness=$work/witness
  mkdir -p "$orig" "$witness" "$d/tree/sub/deeper/deepest" "$d/tree/.hidden-dir" \
    "$d/tree/empty-dir" "$d/outside/dir/sub" "$d/loose" "$d/tree-sibling"
  listed=()
  listed_size=()
  listed_file "$d/tree/plain.txt" 1000
  listed_file "$d/tree/.hidden" 333
  listed_file "$d/tree/bad"$'\xff'"name.bin" 4097
  listed_file "$d/tree/new"$'\n'"line.txt" 77
  listed_file "$d/tree/sp ace%20#?&.txt" 12
  listed_file "$d/tree/файл.txt" 200
  listed_file "$d/tree/empty" 0
  listed_file "$d/tree/large.bin" $((2 * 1024 * 1024 + 777))
  listed_file "$d/tree/chunk.bin" 65536
  listed_file "$d/tree/sub/one.txt" 5000
  listed_file "$d/tree/sub/deeper/two.txt" 6000
  listed_file "$d/tree/sub/deeper/deepest/three.txt" 7000
  listed_file "$d/tree/.hidden-dir/inside.txt" 8000
  listed_file "$d/loose/dropped file.txt" 9000
  # Outside the tree, reachable only through links or beside a dropped file.
  kept_file "$d/outside/target.txt" 1500
  kept_file "$d/outside/dropped-target.txt" 1600
  kept_file "$d/outside/dir/inner.txt" 1700
  kept_file "$d/outside/dir/sub/deep.txt" 1800
  kept_file "$d/loose/neighbour.txt" 1900
  kept_file "$d/tree-sibling/same-prefix.txt" 2000
  kept_file "$d/tree.txt" 2100
  ln -s ../outside/target.txt "$d/tree/link-to-file"
  ln -s "$d/outside/dir" "$d/tree/link-to-dir"
  ln -s ../plain.txt "$d/tree/sub/link-inside"
  ln -s ../outside/dropped-target.txt "$d/loose/dropped-link"
  mkfifo "$d/tree/fifo"
}

# One line per entry below $1 that is not a listed file: its name, type,
# mode and inode, and for a regular file its size, modification time and
# checksum, for a link its target.
manifest() {
  local root=$1 entry skip l
  find -P "$root" -mindepth 1 -print0 | sort -z |
    while IFS= read -r -d '' entry; do
      skip=0
      for l in "${listed[@]}"; do
        [ "$entry" = "$l" ] && skip=1 && break
      done
      [ "$skip" -eq 1 ] && continue
      [[ "$(basename -- "$entry")" =~ ^[0-9a-f]{8}$ ]] && continue
      printf '%q %s' "${entry#"$root"/}" "$(stat -c '%F %a %i' -- "$entry")"
      if [ -L "$entry" ]; then
        printf ' -> %q' "$(readlink -- "$entry")"
      elif [ -f "$entry" ]; then
        printf ' %s %s' "$(stat -c '%s %y' -- "$entry")" \
          "$(sha256sum <"$entry" | cut -c1-64)"
      fi
      printf '\n'
    done
}

# --- The settings record ----------------------------------------------------

le32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8 & 255)))"
  printf "\\x$(printf %02x $((v >> 16 & 255)))\\x$(printf %02x $((v >> 24)))"
}
u8() { printf "\\x$(printf %02x "$1")"; }

# Window placement and the reserved marker every scenario stores.
win_left=40 win_top=30 win_width=760 win_height=460
reserved_marker=(165 90 1 2 3 4 5 6 7 8 9 250)

# Writes the record to $1: English, the placement above, "Delete files" $2,
# $3 passes, funny message $4.
write_record() {
  local file=$1 delete=$2 passes=$3 message=$4 b
  {
    u8 40; u8 0; u8 0; u8 0
    le32 "$win_left"; le32 "$win_top"; le32 "$win_width"; le32 "$win_height"
    u8 0; u8 0; u8 1; u8 0
    for b in "${reserved_marker[@]}"; do u8 "$b"; done
    u8 "$delete"; u8 0; u8 0; u8 0
    le32 "$passes"
    le32 407; le32 118; le32 103
    printf '%s' "$message"
    head -c $((51 - ${#message})) /dev/zero
    u8 "${#message}"
  } >"$file"
  [ "$(stat -c %s "$file")" -eq 108 ] || fail "record writer made a bad record"
}

rec_u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
rec_i32() { od -An -td4 --endian=little -j "$2" -N4 "$1" | tr -d ' '; }

check_record() {
  local file=$1 delete=$2 passes=$3 message=$4 i
  [ -f "$file" ] || fail "no settings file at $file"
  [ "$(stat -c %s "$file")" -eq 108 ] ||
    fail "settings file is $(stat -c %s "$file") bytes, not 108"
  local -a want=(
    "language 0 u8 40" "maximized 20 u8 0" "processReadOnly 21 u8 0"
    "oneInstance 22 u8 1" "deleteFiles 36 u8 $delete"
    "passes 40 i32 $passes" "funnyMessageLength 107 u8 ${#message}"
    "windowLeft 4 i32 $win_left" "windowTop 8 i32 $win_top"
    "windowWidth 12 i32 $win_width" "windowHeight 16 i32 $win_height"
    "columnWidths[0] 44 i32 407" "columnWidths[1] 48 i32 118"
    "columnWidths[2] 52 i32 103")
  local name off type value got
  for i in "${want[@]}"; do
    read -r name off type value <<<"$i"
    got=$("rec_$type" "$file" "$off")
    [ "$got" = "$value" ] || fail "stored $name is $got, expected $value"
  done
  for i in "${!reserved_marker[@]}"; do
    got=$(rec_u8 "$file" $((24 + i)))
    [ "$got" = "${reserved_marker[$i]}" ] ||
      fail "reserved byte $((24 + i)) came back as $got"
  done
  got=$(head -c $((56 + ${#message})) "$file" | tail -c "${#message}")
  [ "$got" = "$message" ] || fail "stored funny message is '$got'"
}

# --- Driving the window -----------------------------------------------------

# Prints the geometry of window $1's client area on the screen as
# "x y width height" (xwininfo: exact also under a window manager's frame).
geometry() {
  x xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# Prints the window manager's frame around window $1 as "left right top
# bottom"; all 0 without a window manager.
frame_extents() {
  local line
  line=$(x xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true)
  case "$line" in
    *=*) echo "${line#*= }" | tr -d ',' ;;
    *) echo "0 0 0 0" ;;
  esac
}

# The drag: press on the source, move in steps onto (x, y), release.
drag_to() {
  local sx=$1 sy=$2 tx=$3 ty=$4 i steps=12
  x xdotool mousemove --sync "$sx" "$sy"
  sleep 0.2
  x xdotool mousedown 1
  sleep 0.3
  for i in $(seq 1 "$steps"); do
    x xdotool mousemove $((sx + (tx - sx) * i / steps)) \
      $((sy + (ty - sy) * i / steps))
    sleep 0.08
  done
  # A last small move over the target, so it answers the position.
  x xdotool mousemove $((tx + 2)) $((ty + 2))
  sleep 0.4
  x xdotool mouseup 1
}

click() {
  # A move with --sync waits for the pointer to move: it must not be there
  # already (the same button clicked in an earlier scenario).
  x xdotool mousemove 0 0
  x xdotool mousemove --sync "$1" "$2"
  sleep 0.1
  x xdotool click 1
}

# Visible windows of process $1 other than window $2, one id a line.
other_windows() {
  x xdotool search --all --onlyvisible --pid "$1" --name '' 2>/dev/null |
    grep -vx "$2" || true
}

has_other_windows() { [ -n "$(other_windows "$1" "$2")" ]; }
no_other_windows() { [ -z "$(other_windows "$1" "$2")" ]; }
# Whether process $1 shows a window named exactly $2.
shows_window() {
  x xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" >/dev/null 2>&1
}
not_shows_window() { ! shows_window "$@"; }
# Waits for process $1 to show a window named exactly $2 and prints its id.
find_window() {
  local ids
  ids=$(x xdotool search --all --sync --onlyvisible --pid "$1" --name "^$2\$") ||
    return 1
  echo "${ids%%$'\n'*}"
}
process_ended() { ! kill -0 "$1" 2>/dev/null; }

# --- Checks -----------------------------------------------------------------

# The longest run of bytes at which $2 still equals the original $1.
longest_residue() {
  local size
  size=$(stat -c %s "$1")
  { cmp -l -- "$1" "$2" 2>/dev/null || true; } |
    awk -v size="$size" '
      { gap = $1 - prev - 1; if (gap > max) max = gap; prev = $1 }
      END { gap = size - prev; if (gap > max) max = gap; print max + 0 }'
}

all_gone() {
  local p
  for p in "${listed[@]}"; do
    [ -e "$p" ] || [ -L "$p" ] && return 1
  done
  return 0
}

hex_names() {
  find -P "$data" -type f -regextype posix-extended \
    -regex '.*/[0-9a-f]{8}' -print0
}

all_renamed() {
  all_gone || return 1
  [ "$(hex_names | tr -cd '\0' | wc -c)" -eq "${#listed[@]}" ]
}

# Checks that $2, the bytes now on disk of listed file $1 (an index), holds
# no run of its original bytes, begins with the pass message $3 and, when
# larger than one 64 KiB block, is filled with a varied pattern.
check_overwritten() {
  local i=$1 file=$2 message=$3 p size want residue distinct
  p=$(printf %q "${listed[$i]}")
  size=${listed_size[$i]}
  [ "$(stat -c %s -- "$file")" -eq "$size" ] ||
    fail "$p changed its size to $(stat -c %s -- "$file")"
  [ "$size" -eq 0 ] && return 0
  want=$((size < ${#message} ? size : ${#message}))
  [ "$(head -c "$want" -- "$file")" = "${message:0:$want}" ] ||
    fail "$p does not begin with the pass message"
  residue=$(longest_residue "$orig/$i" "$file")
  [ "$residue" -lt 8 ] || fail "$p keeps a run of $residue original bytes"
  if [ "$size" -gt 65536 ]; then
    distinct=$(tail -c 65536 -- "$file" | od -An -v -tu1 | tr -s ' ' '\n' |
      sort -u | wc -l)
    [ "$distinct" -gt 200 ] ||
      fail "$p is overwritten with a poor pattern ($distinct byte values)"
  fi
}

# Every listed file is gone; its hard-link witness shows what was written.
check_deleted() {
  local message=$1 i n
  n=$(hex_names | tr -cd '\0' | wc -c)
  [ "$n" -eq 0 ] || fail "$n renamed files were left behind"
  for i in "${!listed[@]}"; do
    check_overwritten "$i" "$witness/$i" "$message"
  done
}

# Every listed file is renamed in its own folder and overwritten.
check_renamed() {
  local message=$1 i p dir size new found
  local -A used=()
  for i in "${!listed[@]}"; do
    p=${listed[$i]}
    size=${listed_size[$i]}
    dir=$(dirname -- "$p")
    found=""
    while IFS= read -r -d '' new; do
      if [ "$(stat -c %s -- "$new")" -eq "$size" ] && [ -z "${used[$new]:-}" ]; then
        found=$new
        break
      fi
    done < <(find -P "$dir" -maxdepth 1 -type f -regextype posix-extended \
      -regex '.*/[0-9a-f]{8}' -print0)
    [ -n "$found" ] || fail "no renamed file of $size bytes beside $(printf %q "$p")"
    used[$found]=1
    check_overwritten "$i" "$found" "$message"
  done
  # One counter names the files across folders: 00000001 up to the count.
  local names expected
  names=$(hex_names | xargs -0 -n1 basename | sort | tr '\n' ' ')
  expected=$(for i in $(seq 1 "${#listed[@]}"); do printf '%08x\n' "$i"; done |
    tr '\n' ' ')
  [ "$names" = "$expected" ] || fail "new names are '$names', expected '$expected'"
}

# --- One scenario -----------------------------------------------------------

# run_scenario NAME DELETE PASSES MESSAGE
run_scenario() {
  local name=$1 delete=$2 passes=$3 message=$4
  phase="$name-setup"
  work=$tmp/$name
  data=$work/data
  local home=$work/home
  mkdir -p "$data" "$home/.config/quilvarden" "$work/run"
  chmod 0700 "$home" "$home/.config" "$home/.config/quilvarden" "$work/run"
  write_record "$home/.config/quilvarden/Options" "$delete" "$passes" "$message"
  build_tree "$data"
  manifest "$data" >"$work/before"

  local -a env_vars=(
    "PATH=/usr/bin:/bin" "HOME=$home" "XDG_CONFIG_HOME=$home/.config"
    "XDG_RUNTIME_DIR=$work/run" "DISPLAY=$display" "XAUTHORITY=$tmp/xauth"
    "LANG=C.UTF-8" "QT_QPA_PLATFORM=xcb")

  phase="$name-start"
  env -i "${env_vars[@]}" "$qv_bin" >"$tmp/$name-quilvarden.log" 2>&1 &
  local qv_pid=$!
  started_pids+=("$qv_pid")
  local win
  win=$(find_window "$qv_pid" Quilvarden) || fail "the main window did not appear"
  sleep 0.5  # let it lay out and paint
  local wx wy ww wh
  read -r wx wy ww wh < <(geometry "$win")
  local fl fr ft fb
  read -r fl fr ft fb < <(frame_extents "$win")
  log "$name: main window $win at $wx,$wy size ${ww}x$wh, frame $fl $fr $ft $fb"
  # The stored placement is the outer rectangle, frame included.
  [ "$((wx - fl))" -eq "$win_left" ] && [ "$((wy - ft))" -eq "$win_top" ] ||
    fail "window at $((wx - fl)),$((wy - ft)), not at the stored $win_left,$win_top"
  [ "$((ww + fl + fr))" -eq "$win_width" ] &&
    [ "$((wh + ft + fb))" -eq "$win_height" ] ||
    fail "window of $((ww + fl + fr))x$((wh + ft + fb)), not the stored ${win_width}x$win_height"

  phase="$name-drag"
  env -i "${env_vars[@]}" "$source_bin" "$data/tree" "$data/loose/dropped file.txt" \
    "$data/loose/dropped-link" >"$tmp/$name-source.log" 2>&1 &
  local src_pid=$!
  started_pids+=("$src_pid")
  local src
  src=$(find_window "$src_pid" qv-e2e-drag-source) ||
    fail "the drag source did not appear"
  x xdotool windowmove --sync "$src" 1000 700
  local sx sy sw sh
  read -r sx sy sw sh < <(geometry "$src")
  # Onto the middle of the file list.
  drag_to $((sx + sw / 2)) $((sy + sh / 2)) $((wx + ww / 2)) $((wy + wh / 3))
  wait_for 10 grep -q '^drop: ' "$tmp/$name-source.log" ||
    fail "the drag did not end"
  grep -q '^drop: \(copy\|move\|link\)' "$tmp/$name-source.log" ||
    fail "the window refused the drop: $(cat "$tmp/$name-source.log")"
  # The drop holds links and a FIFO, which are left out: the user is told in
  # one message box, which is answered.
  local box
  wait_for 10 has_other_windows "$qv_pid" "$win" ||
    fail "no message about the items left out of the list"
  sleep 0.3
  screenshot "$name-1-left-out"
  for box in $(other_windows "$qv_pid" "$win"); do
    log "$name: after the drop: '$(x xdotool getwindowname "$box")'"
    x xdotool windowfocus --sync "$box" || true
    x xdotool key Return
  done
  wait_for 10 no_other_windows "$qv_pid" "$win" ||
    fail "the message after the drop stayed open"
  sleep 0.3
  screenshot "$name-1-listed"

  phase="$name-kill"
  # "K I L L" sits centred in the client area, 44 pixels above its bottom.
  click $((wx + ww / 2)) $((wy + wh - 44))
  box=$(find_window "$qv_pid" Question) || fail "no confirmation after K I L L"
  screenshot "$name-2-confirm"
  x xdotool windowfocus --sync "$box" || true
  x xdotool key y
  wait_for 10 not_shows_window "$qv_pid" Question ||
    fail "the confirmation stayed open"

  phase="$name-run"
  if [ "$delete" -eq 1 ]; then
    wait_for 60 all_gone || fail "listed files still present after 60 s"
  else
    wait_for 60 all_renamed || fail "listed files not all renamed after 60 s"
  fi
  sleep 0.5
  screenshot "$name-3-done"
  kill -0 "$qv_pid" 2>/dev/null || fail "quilvarden ended during the run"

  phase="$name-exit"
  # "Exit" sits 125 pixels right of "K I L L" (75 pixels wide).
  click $((wx + ww / 2 - 52 + 125 + 37)) $((wy + wh - 44))
  wait_for 15 process_ended "$qv_pid" || {
    for box in $(other_windows "$qv_pid" "$win"); do
      log "$name: open window '$(x xdotool getwindowname "$box")'"
    done
    fail "quilvarden did not end after Exit"
  }
  local rc=0
  wait "$qv_pid" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"

  phase="$name-check"
  if [ "$delete" -eq 1 ]; then
    check_deleted "$message"
  else
    check_renamed "$message"
  fi
  manifest "$data" >"$work/after"
  diff -u "$work/before" "$work/after" >"$tmp/$name-untouched.log" ||
    fail "entries outside the list changed: $(cat "$tmp/$name-untouched.log")"
  check_record "$home/.config/quilvarden/Options" "$delete" "$passes" "$message"
  end_process "$src_pid"
  log "$name: ${#listed[@]} files destroyed, the rest unchanged"
}

# --- STOP during a large file ---------------------------------------------

# The file's modification time, to the nanosecond.
mtime_of() { stat -c %y -- "$1"; }
# True once $1 begins with $2.
begins_with() { [ "$(head -c "${#2}" -- "$1")" = "$2" ]; }
# True when $1 has not changed for a second.
stays_unchanged() {
  local before
  before=$(mtime_of "$1")
  sleep 1
  [ "$(mtime_of "$1")" = "$before" ]
}

# start_on_large_file TAG MESSAGE MARKER: a fresh home under $tmp/TAG with
# a record of 3 passes, "Delete files" and MESSAGE; a 4 GiB sparse file
# $data/large.bin that ends in MARKER and a small file $data/after.txt
# (its copy in $work/after.orig); then the program started on both, its
# output in $tmp/TAG-quilvarden.log. Sets work, data, home, qv_pid and win.
start_on_large_file() {
  local tag=$1 message=$2 marker=$3
  work=$tmp/$tag
  data=$work/data
  home=$work/home
  mkdir -p "$data" "$home/.config/quilvarden" "$work/run"
  chmod 0700 "$home" "$home/.config" "$home/.config/quilvarden" "$work/run"
  write_record "$home/.config/quilvarden/Options" 1 3 "$message"
  local big=$data/large.bin small=$data/after.txt size=$((4 << 30))
  truncate -s "$size" "$big"
  printf '%s' "$marker" |
    dd of="$big" bs=1 seek=$((size - ${#marker})) conv=notrunc status=none
  head -c 5000 /dev/urandom >"$small"
  cp -- "$small" "$work/after.orig"
  local -a env_vars=(
    "PATH=/usr/bin:/bin" "HOME=$home" "XDG_CONFIG_HOME=$home/.config"
    "XDG_RUNTIME_DIR=$work/run" "DISPLAY=$display" "XAUTHORITY=$tmp/xauth"
    "LANG=C.UTF-8" "QT_QPA_PLATFORM=xcb")
  phase="$tag-start"
  # SIGINT as a desktop starts the program: a job this script runs in the
  # background would have it ignored.
  env -i --default-signal=INT "${env_vars[@]}" "$qv_bin" "$big" "$small" \
    >"$tmp/$tag-quilvarden.log" 2>&1 &
  qv_pid=$!
  started_pids+=("$qv_pid")
  win=$(find_window "$qv_pid" Quilvarden) || fail "the main window did not appear"
  sleep 0.5
}


# A 4 GiB file with a marker at its end, then a small file, listed from the
# command line; 3 passes with "Delete files". STOP is clicked once the large
# file's first pass has begun: the large file must keep its name and size,
# its start overwritten and its end untouched, and the small file must be
# exactly as it was. Exit then closes at once, as after a run.
# kill_large_file MESSAGE: "K I L L" on the window started by
# start_on_large_file, the confirmation answered Yes, and the wait until
# the large file's first pass has begun (it starts with MESSAGE).
kill_large_file() {
  local message=$1 wx wy ww wh box
  read -r wx wy ww wh < <(geometry "$win")
  click $((wx + ww / 2)) $((wy + wh - 44))
  box=$(find_window "$qv_pid" Question) || fail "no confirmation after K I L L"
  x xdotool windowfocus --sync "$box" || true
  x xdotool key y
  wait_for 10 not_shows_window "$qv_pid" Question ||
    fail "the confirmation stayed open"
  wait_for 30 begins_with "$data/large.bin" "$message" ||
    fail "the large file was not being written"
}

run_stop_scenario() {
  local message="stop marker" tail_marker="END-OF-THE-LARGE-FILE"
  phase="stop-setup"
  start_on_large_file stop "$message" "$tail_marker"
  local big=$data/large.bin small=$data/after.txt size=$((4 << 30))
  local wx wy ww wh box
  read -r wx wy ww wh < <(geometry "$win")

  phase="stop-kill"
  kill_large_file "$message"

  phase="stop-click"
  # "STOP" keeps its distance to the right edge: its middle is 61 pixels
  # left of it, level with "K I L L".
  click $((wx + ww - 61)) $((wy + wh - 44))
  sleep 0.5
  screenshot "stop-1-stopped"
  wait_for 30 stays_unchanged "$big" || fail "the large file is still written"

  phase="stop-check"
  [ -f "$big" ] || fail "the stopped file lost its name"
  [ "$(stat -c %s -- "$big")" -eq "$size" ] || fail "the stopped file changed size"
  begins_with "$big" "$message" || fail "the stopped file's start is not overwritten"
  [ "$(tail -c "${#tail_marker}" -- "$big")" = "$tail_marker" ] ||
    fail "the stopped file was written to its end"
  cmp -s -- "$small" "$work/after.orig" || fail "the file after it was touched"
  [ -z "$(find -P "$data" -regextype posix-extended -regex '.*/[0-9a-f]{8}')" ] ||
    fail "a file was renamed after STOP"

  phase="stop-exit"
  click $((wx + ww / 2 - 52 + 125 + 37)) $((wy + wh - 44))
  wait_for 15 process_ended "$qv_pid" || {
    shows_window "$qv_pid" "Files killing is not completed !" &&
      fail "Exit asked: the run did not end after STOP"
    fail "quilvarden did not end after Exit"
  }
  local rc=0
  wait "$qv_pid" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  check_record "$home/.config/quilvarden/Options" 1 3 "$message"
  log "stop: the large file stopped part way, the next one untouched"
}

# shellcheck source=placement_scenario.sh
source "$here/placement_scenario.sh"
# shellcheck source=signal_scenario.sh
source "$here/signal_scenario.sh"

start_x_server
for scenario in "${scenarios[@]}"; do
  case $scenario in
    delete)
      run_scenario delete 1 1 "Sorry, guys. This file was killed by Quilvarden :)" ;;
    keep) run_scenario keep 0 3 "e2e pass marker" ;;
    stop) run_stop_scenario ;;
    placement) run_placement_scenario ;;
    TERM | HUP | INT | twice) run_signal_scenario "$scenario" ;;
    *) fail "no scenario named '$scenario'" ;;
  esac
done
