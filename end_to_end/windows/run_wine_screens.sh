#!/usr/bin/env bash
# The Windows program's main window under Wine's X11 driver on a private
# Xvfb with openbox, at the metrics a user may have: Wine's own fonts at 96,
# 120 and 144 dpi, and a stock prefix (no fonts in its Fonts folder, as a
# user's first Wine start makes it) where the dialog font falls back to a
# face 12 px high. For each it checks, from the controls' rectangles, that
# no control overlaps another and that the status bar spans the bottom edge:
# as the window opens, after the window manager resized it and after it
# maximised it. After each resize the screen itself must show the controls
# drawn: text in "K I L L", in "Delete files", in the legend of old content
# (ending inside its box) and in the status bar, and the swatches in their
# colours. A screenshot of every step goes to ARTEFACTS.
#   run_wine_screens.sh QUILVARDEN.exe WINDOW_DRIVER.exe PREFIX ARTEFACTS
# PREFIX-fonts and PREFIX-stock are Wine prefixes of their own (made when
# missing), never ~/.wine. Every process it starts is ended when it exits,
# and every wait is bounded.
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 QUILVARDEN.exe WINDOW_DRIVER.exe PREFIX ARTEFACTS" >&2
  exit 2
fi
program=$1
driver=$2
prefix_base=$3
artefacts=$4
for tool in Xvfb openbox xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
mkdir -p "$artefacts"
# Neither Mono nor Gecko, and no menu entries for the Linux desktop.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
. "$(dirname "$0")/../../scripts/wine_server.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine-screens.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  # Each prefix's server ends, and what it kept in the temporary folder
  # goes with it.
  for p in "$prefix_base-fonts" "$prefix_base-stock"; do
    if [ -d "$p" ]; then
      WINEPREFIX=$p wineserver -k 2>/dev/null
      WINEPREFIX=$p wineserver -w 2>/dev/null
      WINEPREFIX=$p wine_forget_server
    fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
log() { echo "wine_screens: $*"; }
faults=0
fault() { log "FAIL: $*"; faults=$((faults + 1)); }
. "$(dirname "$0")/x_session.sh"
drive() { wine "$driver" "$@" </dev/null 2>>"$tmp/driver.log" | tr -d '\r'; }

# The X server and the window manager.
start_x_session || { log "FAIL: Xvfb did not start"; exit 1; }

# make_prefix PREFIX WITH_FONTS: a prefix with the X11 driver, and Wine's
# own fonts in its Fonts folder when WITH_FONTS is 1.
make_prefix() {
  local prefix=$1 fonts=$2
  [ -f "$prefix/.qv_ready_v1" ] && return 0
  rm -rf "$prefix"
  WINEPREFIX=$prefix wine wineboot --init </dev/null >"$tmp/wineboot.log" 2>&1
  WINEPREFIX=$prefix wineserver -w
  if [ "$fonts" = 1 ]; then
    mkdir -p "$prefix/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null
  fi
  touch "$prefix/.qv_ready_v1"
}

# dark_pixels SHOT LEFT TOP RIGHT BOTTOM: how many pixels of the box are
# dark (text), below 30 % grey.
dark_pixels() {
  local w=$(($4 - $2)) h=$(($5 - $3))
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || { echo 0; return; }
  convert "$1" -crop "${w}x${h}+$2+$3" +repage -colorspace Gray \
    -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
# pixel SHOT X Y: the colour there as srgb(r,g,b).
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }

# check_step NAME X_WINDOW: the layout from the rectangles, then what the
# screen shows; a screenshot of the window with its frame as NAME.png.
check_step() {
  local name=$1 out shot
  out=$(drive check-layout)
  echo "$out" >"$artefacts/$name.txt"
  grep -q '^FAULT' <<<"$out" && fault "$name: $(grep '^FAULT' <<<"$out" | tr '\n' ' ')"
  grep -q '^client' <<<"$out" || fault "$name: no layout read ($out)"
  shot=$tmp/$name.png
  import -window root "$shot" 2>/dev/null || { fault "$name: no screenshot"; return; }
  import -frame -window "$2" "$artefacts/$name.png" 2>/dev/null
  local id
  for id in 1118 1131; do
    read -r l t r b <<<"$(drive rect "$id")"
    [ "$(dark_pixels "$shot" $((l + 4)) $((t + 4)) $((r - 4)) $((b - 4)))" -gt 10 ] ||
      fault "$name: control $id shows no text"
  done
  read -r l t r b <<<"$(drive rect 1119)"
  [ "$(dark_pixels "$shot" $((l + 2)) $((t + 3)) $((l + 100)) $((b - 3)))" -gt 10 ] ||
    fault "$name: the status bar shows no text"
  local colour want
  for id in 1128 1129; do
    read -r l t r b <<<"$(drive rect "$id")"
    colour=$(pixel "$shot" $(((l + r) / 2)) $(((t + b) / 2)))
    want="srgb(255,176,178)"
    [ "$id" = 1129 ] && want="srgb(176,222,255)"
    [ "$colour" = "$want" ] || fault "$name: swatch $id is $colour, not $want"
  done
  # The swatch of rows whose old content may remain: their two text colours
  # side by side; its label shows its text, which ends inside its box.
  read -r l t r b <<<"$(drive rect 1133)"
  for want in "$((l + 3)) srgb(192,0,0)" "$((r - 4)) srgb(160,96,0)"; do
    colour=$(pixel "$shot" "${want%% *}" $(((t + b) / 2)))
    [ "$colour" = "${want#* }" ] ||
      fault "$name: swatch 1133 is $colour at x ${want%% *}, not ${want#* }"
  done
  read -r l t r b <<<"$(drive rect 1132)"
  [ "$(dark_pixels "$shot" "$l" "$t" "$r" "$b")" -gt 10 ] ||
    fault "$name: label 1132 shows no text"
  [ "$(dark_pixels "$shot" $((r - 4)) "$t" "$r" "$b")" -eq 0 ] ||
    fault "$name: the text of label 1132 runs to its box's edge"
  log "$name: $(head -2 <<<"$out" | tr '\n' ' ')checked"
}

# run_config NAME PREFIX DPI: a first start at DPI, resized by the window
# manager, maximised by a double click on its caption, then Exit.
run_config() {
  local name=$1 dpi=$3
  export WINEPREFIX=$2
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$dpi" /f </dev/null >/dev/null 2>&1
  for root in HKCU HKLM; do
    wine reg delete "$root\\Software\\Tessmark\\Quilvarden" /f </dev/null >/dev/null 2>&1
  done
  # The new dpi holds from the next session of the prefix on.
  wineserver -k 2>/dev/null; wineserver -w
  wine "$program" </dev/null >"$tmp/program-$name.log" 2>&1 &
  local program_pid=$!
  pids+=($program_pid)
  if ! drive wait-window >/dev/null; then
    fault "$name: the window did not open"
    return
  fi
  sleep 1
  grep -q "^dpi $dpi\$" <<<"$(drive check-layout)" ||
    fault "$name: Wine is not at $dpi dpi"
  local main
  main=$(xdotool search --onlyvisible --name '^Quilvarden$' | head -1)
  check_step "screens-$name-opened" "$main"

  xdotool windowsize --sync "$main" 1000 700
  sleep 1
  check_step "screens-$name-resized" "$main"

  # A double click on the caption the window manager draws above the
  # window.
  local x y
  x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
  xdotool mousemove $((x + 200)) $((y - 8)) click --repeat 2 --delay 80 1
  sleep 1.5
  grep -q "^client 1280 " <<<"$(drive check-layout)" ||
    fault "$name: not maximised"
  check_step "screens-$name-maximised" "$main"

  drive click 1122
  drive wait-gone >/dev/null || fault "$name: Exit did not close the window"
  wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null" ||
    fault "$name: the program did not end"
}

make_prefix "$prefix_base-fonts" 1
make_prefix "$prefix_base-stock" 0
run_config standard "$prefix_base-fonts" 96
run_config stock "$prefix_base-stock" 96
run_config 120dpi "$prefix_base-fonts" 120
run_config 144dpi "$prefix_base-fonts" 144
# The prefix with fonts is left at standard metrics.
WINEPREFIX=$prefix_base-fonts wine reg add 'HKCU\Control Panel\Desktop' \
  /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1

if [ "$faults" -ne 0 ]; then
  log "$faults faults; screenshots in $artefacts"
  exit 1
fi
log "every layout holds and every control is drawn after each resize"
exit 0
