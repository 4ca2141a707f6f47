#!/usr/bin/env bash
# The Windows program's stored normal rectangle under Wine's X11 driver on a
# private Xvfb with openbox: through five closes, each followed by a start in
# a process of its own, the rectangle the registry holds comes back exactly,
# whether the window opens normal or maximised, after the window manager
# restores it, after a close while maximised and after a user's resize.
#   1. stored normal: opens at the rectangle; maximised, then closed;
#   2. and 3. opens maximised; restored to the rectangle; maximised, closed;
#   4. opens maximised; restored; resized by the user; maximised, closed;
#   5. opens maximised; restored to the resized rectangle; closed normal.
# Maximise and restore are double clicks on the caption the window manager
# draws, the close is its Alt+F4, the resize a drag of the frame's corner.
#   run_wine_placement.sh QUILVARDEN.exe WINDOW_DRIVER.exe PREFIX ARTEFACTS
# PREFIX is a Wine prefix of its own (made when missing), never ~/.wine. A
# screenshot of each restored window goes to ARTEFACTS. Every process it
# starts is ended when it exits, and every wait is bounded.
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 QUILVARDEN.exe WINDOW_DRIVER.exe PREFIX ARTEFACTS" >&2
  exit 2
fi
program=$1
driver=$2
prefix=$3
artefacts=$4
for tool in Xvfb openbox xdotool xwininfo xprop import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
mkdir -p "$artefacts"
export WINEPREFIX=$prefix WINEDEBUG=-all
. "$(dirname "$0")/../../scripts/wine_env.sh"
key='HKLM\SOFTWARE\Tessmark\Quilvarden'
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine-placement.XXXXXX")
pids=()
forget_keys() {
  for root in HKCU HKLM; do
    wine reg delete "$root\\Software\\Tessmark\\Quilvarden" /f </dev/null >/dev/null 2>&1
  done
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  if [ -f "$prefix/.qv_ready_v1" ]; then forget_keys; fi
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wine_forget_server
  rm -rf "$tmp"
}
trap cleanup EXIT
log() { echo "wine_placement: $*"; }
phase=setup
fail() {
  log "FAIL ($phase): $*"
  import -window root "$artefacts/placement-failure.png" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/x_session.sh"
drive() { wine "$driver" "$@" </dev/null 2>>"$tmp/driver.log" | tr -d '\r'; }

# The X server and the window manager.
start_x_session || fail "Xvfb did not start"

# The prefix, with the X11 driver and Wine's own fonts.
if [ ! -f "$prefix/.qv_ready_v1" ]; then
  rm -rf "$prefix"
  wine wineboot --init </dev/null >"$tmp/wineboot.log" 2>&1
  wineserver -w
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null
  touch "$prefix/.qv_ready_v1"
fi
forget_keys

# le32 N: N as four little-endian bytes in hex.
le32() {
  local v=$(($1 & 0xffffffff))
  printf '%02x%02x%02x%02x' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255))
}
# The record in hex, as registry_record.sh reads it back; bytes 4 to 19 are
# the placement, byte 20 is maximized.
stored_hex() {
  wine reg query "$key" /v Options </dev/null 2>/dev/null | tr -d '\r' |
    awk '$1 == "Options" && $2 == "REG_BINARY" {print tolower($3)}'
}
# rec_i32 HEX OFFSET, rec_u8 HEX OFFSET: a field of the record.
rec_i32() {
  local h=${1:$(($2 * 2)):8}
  local v=$((16#${h:6:2}${h:4:2}${h:2:2}${h:0:2}))
  [ "$v" -ge $((1 << 31)) ] && v=$((v - (1 << 32)))
  echo "$v"
}
rec_u8() { echo $((16#${1:$(($2 * 2)):2})); }
stored_rect() {
  echo "$(rec_i32 "$1" 4) $(rec_i32 "$1" 8) $(rec_i32 "$1" 12) $(rec_i32 "$1" 16)"
}

# The main window's outer rectangle as "left top width height", as Win32
# has it (the window rectangle, which the record keeps).
outer_rect() {
  local l t r b
  read -r l t r b <<<"$(drive rect -1)"
  echo "$l $t $((r - l)) $((b - t))"
}
outer_is() { [ "$(outer_rect)" = "$1" ]; }
outer_settles() {
  local before
  before=$(outer_rect)
  sleep 0.5
  [ "$(outer_rect)" = "$before" ]
}
# Whether both the window manager and Win32 show the window maximised ("1")
# or not ("0").
maximized_is() {
  local state wm=0
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null || true)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* &&
    $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] && wm=1
  [ "$wm" = "$2" ] && [[ "$(drive placement)" == "maximized $2 "* ]]
}

# caption X_WINDOW: a point on the caption the window manager draws above
# the window, as "x y".
caption() {
  local x y
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  echo "$((x + 200)) $((y - 8))"
}
# toggle_maximized X_WINDOW WANT: a double click on the caption, then waits
# for the window to be shown maximised (WANT 1) or restored (WANT 0).
toggle_maximized() {
  local x y
  read -r x y <<<"$(caption "$1")"
  xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 80 1
  wait_for 10 maximized_is "$1" "$2" ||
    fail "the window is not shown with maximised $2"
  wait_for 10 outer_settles || fail "the window kept changing"
}
# x_outer X_WINDOW: the rectangle the window manager shows, its frame
# included, as "left top width height".
x_outer() {
  local x y w h fl=0 fr=0 ft=0 fb=0 line
  read -r x y w h < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { print x, y, w, h }')
  line=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true)
  [[ $line == *=* ]] && read -r fl fr ft fb <<<"$(echo "${line#*= }" | tr -d ',')"
  echo "$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))"
}
# drag_corner X_WINDOW DX DY: resizes the window as a user does, by a drag
# of the bottom-right corner of the frame the window manager draws.
drag_corner() {
  local l t w h i steps=8
  read -r l t w h <<<"$(x_outer "$1")"
  local sx=$((l + w - 2)) sy=$((t + h - 2))
  xdotool mousemove --sync "$sx" "$sy"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in $(seq 1 "$steps"); do
    xdotool mousemove $((sx + $2 * i / steps)) $((sy + $3 * i / steps))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  wait_for 10 outer_settles || fail "the window kept changing its size"
}

# The stored record: the first start's, placed at 100,80 700x400, normal.
want="100 80 700 400"
read -r -a start <<<"$want"
record=$(tr -d ' \n' <"$(dirname "$0")/first_start_english.hex")
record=${record:0:8}$(le32 "${start[0]}")$(le32 "${start[1]}")$(le32 "${start[2]}")$(le32 "${start[3]}")${record:40}
wine reg add "$key" /v Options /t REG_BINARY /d "$record" /f </dev/null \
  >/dev/null 2>&1 || fail "cannot store the record"
[ "$(stored_rect "$(stored_hex)")" = "$want" ] || fail "the record did not store"

for cycle in 1 2 3 4 5; do
  phase="cycle $cycle, start"
  opens_maximized=$((cycle > 1 ? 1 : 0))
  close_maximized=$((cycle < 5 ? 1 : 0))
  wine "$program" </dev/null >"$tmp/program-$cycle.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  drive wait-window >/dev/null || fail "the window did not open"
  wait_for 10 xdotool search --onlyvisible --name '^Quilvarden$' >/dev/null ||
    fail "no X window for the main window"
  main=$(xdotool search --onlyvisible --name '^Quilvarden$' | head -1)
  wait_for 10 maximized_is "$main" "$opens_maximized" ||
    fail "it did not open with maximised $opens_maximized"
  wait_for 10 outer_settles || fail "the window kept changing"
  if [ "$opens_maximized" -eq 1 ]; then
    phase="cycle $cycle, restore"
    toggle_maximized "$main" 0
  fi
  outer_is "$want" || fail "the normal window is at $(outer_rect), stored was $want"
  log "cycle $cycle: normal at $want, the window manager shows $(x_outer "$main")"
  if [ "$cycle" -eq 4 ]; then
    phase="cycle $cycle, resize"
    drag_corner "$main" -60 -100
    want=$(outer_rect)
    [ "$want" != "100 80 700 400" ] || fail "the drag did not resize the window"
    log "resized by the user to $want"
  fi
  import -frame -window "$main" "$artefacts/placement-$cycle-normal.png" 2>/dev/null
  phase="cycle $cycle, close"
  [ "$close_maximized" -eq 1 ] && toggle_maximized "$main" 1
  xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
  wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null" ||
    fail "the program did not end on the close"
  rc=0
  wait "$program_pid" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  hex=$(stored_hex)
  [ "${#hex}" -eq 216 ] || fail "no record of 108 bytes stored"
  [ "$(stored_rect "$hex")" = "$want" ] ||
    fail "closed, it stored $(stored_rect "$hex"), not $want"
  [ "$(rec_u8 "$hex" 20)" = "$close_maximized" ] ||
    fail "closed, it stored maximized $(rec_u8 "$hex" 20), not $close_maximized"
  log "cycle $cycle stored $want, maximized $close_maximized"
done
log "the stored normal rectangle came back exactly through five closes and starts"
exit 0
