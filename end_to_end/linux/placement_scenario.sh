# The "placement" scenario of run_e2e.sh (sourced by it; uses its helpers):
# the stored normal rectangle comes back exactly through closes, starts and
# restores under the window manager, also after the user resizes the window.

# The outer rectangle of window $1, frame included, as "x y width height".
outer_rect() {
  local gx gy gw gh fl fr ft fb
  read -r gx gy gw gh < <(geometry "$1")
  read -r fl fr ft fb < <(frame_extents "$1")
  echo "$((gx - fl)) $((gy - ft)) $((gw + fl + fr)) $((gh + ft + fb))"
}
outer_is() { [ "$(outer_rect "$1")" = "$2" ]; }
# True when window $1's outer rectangle has not changed for half a second.
outer_settles() {
  local before
  before=$(outer_rect "$1")
  sleep 0.5
  [ "$(outer_rect "$1")" = "$before" ]
}
# Whether the window manager shows window $1 maximised ("1") or not ("0").
maximized_is() {
  local state now=0
  state=$(x xprop -id "$1" _NET_WM_STATE 2>/dev/null || true)
  [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* &&
    $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] && now=1
  [ "$now" = "$2" ]
}
# The placement stored in record $1 as "left top width height".
stored_rect() {
  echo "$(rec_i32 "$1" 4) $(rec_i32 "$1" 8) $(rec_i32 "$1" 12) $(rec_i32 "$1" 16)"
}

# Asks the window manager to maximise, restore or close window $1, as its
# title bar's buttons do, and waits for it to be shown so.
window_action() {
  local win=$1 action=$2
  x "$state_bin" "$win" "$action" || fail "cannot send '$action' to $win"
  case $action in
    maximize) wait_for 10 maximized_is "$win" 1 || fail "$win was not maximised" ;;
    restore) wait_for 10 maximized_is "$win" 0 || fail "$win was not restored" ;;
  esac
}

# Resizes window $1 as a user does: a drag of its frame's bottom-right
# corner by ($2, $3) pixels.
drag_corner() {
  local win=$1 dx=$2 dy=$3 ox oy ow oh i steps=8
  read -r ox oy ow oh < <(outer_rect "$win")
  local sx=$((ox + ow - 2)) sy=$((oy + oh - 2))
  x xdotool mousemove --sync "$sx" "$sy"
  sleep 0.2
  x xdotool mousedown 1
  sleep 0.2
  for i in $(seq 1 "$steps"); do
    x xdotool mousemove $((sx + dx * i / steps)) $((sy + dy * i / steps))
    sleep 0.05
  done
  sleep 0.2
  x xdotool mouseup 1
  wait_for 10 outer_settles "$win" || fail "the window kept changing its size"
}

# Five closes, each followed by a start: the stored rectangle (outer, frame
# included) must come back exactly, whether the window opens normal or
# maximised, after a restore, after a close while maximised (where the
# frame differs from the normal one), and after a user's resize.
#   1. stored normal: opens at the rectangle; maximised, then closed;
#   2. and 3. opens maximised; restored to the rectangle; maximised, closed;
#   4. opens maximised; restored; resized by the user; maximised, closed;
#   5. opens maximised; restored to the resized rectangle; closed normal.
run_placement_scenario() {
  local win_left=100 win_top=80 win_width=700 win_height=400
  phase="placement-setup"
  work=$tmp/placement
  local home=$work/home
  local options=$home/.config/quilvarden/Options
  mkdir -p "$home/.config/quilvarden" "$work/run"
  chmod 0700 "$home" "$home/.config" "$home/.config/quilvarden" "$work/run"
  write_record "$options" 1 1 "placement"
  local -a env_vars=(
    "PATH=/usr/bin:/bin" "HOME=$home" "XDG_CONFIG_HOME=$home/.config"
    "XDG_RUNTIME_DIR=$work/run" "DISPLAY=$display" "XAUTHORITY=$tmp/xauth"
    "LANG=C.UTF-8" "QT_QPA_PLATFORM=xcb")
  local want="$win_left $win_top $win_width $win_height"
  local cycle qv_pid win rc opens_maximized close_maximized
  for cycle in 1 2 3 4 5; do
    phase="placement-$cycle-start"
    opens_maximized=$((cycle > 1 ? 1 : 0))
    close_maximized=$((cycle < 5 ? 1 : 0))
    [ "$(rec_u8 "$options" 20)" = "$opens_maximized" ] ||
      fail "stored maximized is $(rec_u8 "$options" 20), expected $opens_maximized"
    env -i "${env_vars[@]}" "$qv_bin" >"$tmp/placement-$cycle-quilvarden.log" 2>&1 &
    qv_pid=$!
    started_pids+=("$qv_pid")
    win=$(find_window "$qv_pid" Quilvarden) || fail "the main window did not appear"
    wait_for 10 maximized_is "$win" "$opens_maximized" ||
      fail "the window did not open with maximised $opens_maximized"
    if [ "$opens_maximized" -eq 1 ]; then
      phase="placement-$cycle-restore"
      window_action "$win" restore
    fi
    wait_for 10 outer_is "$win" "$want" ||
      fail "the normal window is at $(outer_rect "$win"), stored was $want"
    # Still there once the window manager is done with it.
    sleep 0.5
    outer_is "$win" "$want" ||
      fail "the normal window moved on to $(outer_rect "$win") from $want"
    if [ "$cycle" -eq 4 ]; then
      phase="placement-$cycle-resize"
      drag_corner "$win" -60 -100
      want=$(outer_rect "$win")
      [ "$want" != "$win_left $win_top $win_width $win_height" ] ||
        fail "the drag did not resize the window"
      log "placement: resized by the user to $want"
    fi
    screenshot "placement-$cycle-normal"
    phase="placement-$cycle-close"
    [ "$close_maximized" -eq 1 ] && window_action "$win" maximize
    window_action "$win" close
    wait_for 15 process_ended "$qv_pid" || fail "quilvarden did not end on close"
    rc=0
    wait "$qv_pid" || rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
    [ "$(stored_rect "$options")" = "$want" ] ||
      fail "closed, it stored $(stored_rect "$options"), not $want"
    [ "$(rec_u8 "$options" 20)" = "$close_maximized" ] ||
      fail "closed, it stored maximized $(rec_u8 "$options" 20)"
    log "placement: cycle $cycle stored $want, maximized $close_maximized"
  done
}
