#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine's X11 driver: a private
# Xvfb with openbox, a real drag of a folder from the drag source (another
# process, XDND) onto the Wine window, which must arrive as WM_DROPFILES;
# then K I L L with the confirmation answered, Exit, and the files checked
# on disk. Screenshots of the main window in both languages, the option
# dialogs and the About window at two moments of its marquee go to
# ARTEFACTS.
#   run_wine_e2e.sh QUILVARDEN.exe WINDOW_DRIVER.exe DRAG_SOURCE PREFIX ARTEFACTS
# PREFIX is a Wine prefix of its own (made when missing), never ~/.wine.
# Every process it starts is ended when it exits, and every wait is bounded.
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 QUILVARDEN.exe WINDOW_DRIVER.exe DRAG_SOURCE PREFIX ARTEFACTS" >&2
  exit 2
fi
program=$1
driver=$2
source_bin=$3
prefix=$4
artefacts=$5
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
[ -x "$source_bin" ] || { echo "FAIL: no drag source at $source_bin"; exit 1; }
mkdir -p "$artefacts"
export WINEPREFIX=$prefix WINEDEBUG=-all
. "$(dirname "$0")/../../scripts/wine_env.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine-e2e.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  DISPLAY=${DISPLAY:-} wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wine_forget_server
  rm -rf "$tmp"
}
trap cleanup EXIT
log() { echo "wine_e2e: $*"; }
fail() { log "FAIL: $*"; shot failure; exit 1; }
. "$(dirname "$0")/x_session.sh"
drive() { wine "$driver" "$@" </dev/null 2>>"$tmp/driver.log"; }
# A screenshot of the window titled $2 (the whole screen when none is).
shot() {
  local id=""
  [ -n "${2:-}" ] && id=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | tail -1)
  import -window "${id:-root}" "$artefacts/$1.png" 2>/dev/null || true
}

# The X server and the window manager.
start_x_session || fail "Xvfb did not start"

# The prefix, with the X11 driver and Wine's own fonts; the About window's
# faces are the metric-compatible Liberation ones. A prefix made before
# Wine's home was the one beside it (see wine_env.sh) is made again.
if [ ! -f "$prefix/.qv_ready_v3" ]; then
  rm -rf "$prefix"
  wine wineboot --init </dev/null >"$tmp/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f </dev/null >/dev/null 2>&1
  for face in "Times New Roman=Liberation Serif" "Arial=Liberation Sans"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%=*}" \
      /d "${face#*=}" /f </dev/null >/dev/null 2>&1
  done
  wineserver -w
  mkdir -p "$prefix/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null
  touch "$prefix/.qv_ready_v3"
fi
for root in HKCU HKLM; do
  wine reg delete "$root\\Software\\Tessmark\\Quilvarden" /f </dev/null >/dev/null 2>&1
done

# The files: a folder with a subfolder, names beyond ASCII.
tree=$tmp/tree
mkdir -p "$tree/sub"
head -c 300000 /dev/urandom >"$tree/big.bin"
printf 'small file' >"$tree/sub/Жук.txt"
printf 'hidden' >"$tree/.hidden"
declare -A original
for f in "$tree/big.bin" "$tree/sub/Жук.txt" "$tree/.hidden"; do
  original[$f]=$(stat -c %s "$f")
done

wine "$program" </dev/null >"$tmp/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
drive wait-window || fail "the window did not open"
sleep 1
shot main-en Quilvarden

# A real drag from the other process onto the list.
"$source_bin" "$tree" >"$tmp/source.log" 2>&1 &
pids+=($!)
wait_for 15 xdotool search --onlyvisible --name '^qv-e2e-drag-source$' \
  >/dev/null || fail "no drag source window"
src=$(xdotool search --onlyvisible --name '^qv-e2e-drag-source$' | head -1)
xdotool windowmove --sync "$src" 1000 800
main=$(xdotool search --onlyvisible --name '^Quilvarden$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$src")"
sx=$((X + WIDTH / 2)); sy=$((Y + HEIGHT / 2))
eval "$(xdotool getwindowgeometry --shell "$main")"
tx=$((X + WIDTH / 2)); ty=$((Y + HEIGHT / 3))
xdotool mousemove --sync "$sx" "$sy"
xdotool mousedown 1
for i in $(seq 1 20); do
  xdotool mousemove $((sx + (tx - sx) * i / 20)) $((sy + (ty - sy) * i / 20))
  sleep 0.05
done
xdotool mousemove $((tx + 2)) $((ty + 2)); sleep 0.3
xdotool mouseup 1
drive wait-rows 3 || fail "the drop did not arrive as rows ($(drive rows))"
log "the drag arrived: $(drive rows | tr -d '\r') rows"
shot main-listed-en Quilvarden

# The option dialogs and the About window, in English and in Russian.
capture_language() {  # capture_language SUFFIX MESSAGE_CAPTION ABOUT_CAPTION
  drive command 50005; sleep 0.7; shot "message-$1" "$2"
  drive close-dialog "$2"; sleep 0.3
  drive command 50006; sleep 0.7
  # Titled like the main window: the other window of that title.
  local passes
  passes=$(xdotool search --onlyvisible --name '^Quilvarden$' | grep -vx "$main" | tail -1)
  import -window "${passes:-root}" "$artefacts/passes-$1.png" 2>/dev/null || true
  drive close-dialog Quilvarden; sleep 0.3
  drive command 50001; sleep 0.5; shot "about-$1-a" "$3"
  sleep 2; shot "about-$1-b" "$3"
  drive close-dialog "$3"; sleep 0.3
}
capture_language en "Funny message" About
drive command 50002; sleep 0.7
shot main-listed-ru Quilvarden
capture_language ru "Веселая надпись" "О программе"
drive command 50003; sleep 0.5

# K I L L, the confirmation answered, then Exit.
drive click 1118
drive answer Question 6 || fail "no start confirmation"
renamed() {
  [ ! -e "$tree/big.bin" ] && [ ! -e "$tree/sub/Жук.txt" ] && [ ! -e "$tree/.hidden" ]
}
wait_for 60 renamed || fail "the files were not all renamed"
drive wait-idle || fail "the run did not end"
shot run-en Quilvarden
drive click 1122
drive wait-gone || fail "Exit did not close the window"
wait_for 20 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "the program did not end"

# On disk: every file renamed to eight hex digits in its folder, its size
# kept, beginning with the pass message, with nothing of its old bytes.
check_folder() {  # check_folder FOLDER COUNT
  local n=0
  for f in "$1"/*; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    [[ "$(basename "$f")" =~ ^[0-9A-Fa-f]{8}$ ]] || fail "not renamed: $f"
    # The message, as far as the file holds it.
    local size
    size=$(stat -c %s "$f")
    [ "$(head -c 12 "$f")" = "$(printf 'Sorry, guys.' | head -c "$size")" ] ||
      fail "no pass message in $f"
  done
  [ "$n" -eq "$2" ] || fail "$n files in $1, not $2"
}
check_folder "$tree" 2
check_folder "$tree/sub" 1
sizes=$(find "$tree" -type f -printf '%s\n' | sort -n | tr '\n' ' ')
want=$(printf '%s\n' "${original[@]}" | sort -n | tr '\n' ' ')
[ "$sizes" = "$want" ] || fail "sizes $sizes, not $want"
log "the drag, the run and the files on disk are as they should be"
exit 0
