# The "signals" scenario of run_e2e.sh (sourced by it; uses its helpers):
# SIGTERM, SIGHUP and SIGINT end the program as its close box does.

# For each signal: a 4 GiB file with a marker at its end, then a small file,
# listed from the command line; 3 passes with "Delete files". The signal
# comes once the large file's first pass has begun. The program must end by
# itself with the exit code of a normal end (1), the large file stopped part
# way (its name and size kept, its start overwritten, its end untouched),
# the small file exactly as it was, and the settings stored.
run_signal_scenario() {
  local sig=$1 message="signal marker" tail_marker="END-OF-THE-LARGE-FILE"
  phase="signal-$sig-setup"
  work=$tmp/signal-$sig
  data=$work/data
  local home=$work/home
  local options=$home/.config/quilvarden/Options
  mkdir -p "$data" "$home/.config/quilvarden" "$work/run"
  chmod 0700 "$home" "$home/.config" "$home/.config/quilvarden" "$work/run"
  write_record "$options" 1 3 "$message"
  # Stored by the program only: a record that comes back changed shows it.
  local -r marker_width=$((win_width - 10))
  local before_width=$win_width
  local big=$data/large.bin small=$data/after.txt size=$((4 << 30))
  truncate -s "$size" "$big"
  printf '%s' "$tail_marker" |
    dd of="$big" bs=1 seek=$((size - ${#tail_marker})) conv=notrunc status=none
  head -c 5000 /dev/urandom >"$small"
  cp -- "$small" "$work/after.orig"

  local -a env_vars=(
    "PATH=/usr/bin:/bin" "HOME=$home" "XDG_CONFIG_HOME=$home/.config"
    "XDG_RUNTIME_DIR=$work/run" "DISPLAY=$display" "XAUTHORITY=$tmp/xauth"
    "LANG=C.UTF-8" "QT_QPA_PLATFORM=xcb")
  phase="signal-$sig-start"
  env -i "${env_vars[@]}" "$qv_bin" "$big" "$small" \
    >"$tmp/signal-$sig-quilvarden.log" 2>&1 &
  local qv_pid=$!
  started_pids+=("$qv_pid")
  local win wx wy ww wh box
  win=$(find_window "$qv_pid" Quilvarden) || fail "the main window did not appear"
  sleep 0.5
  # The window is narrowed: the record must store the new width.
  local fl fr ft fb
  read -r fl fr ft fb < <(frame_extents "$win")
  x xdotool windowsize --sync "$win" $((marker_width - fl - fr)) \
    $((win_height - ft - fb))
  wait_for 10 outer_width_is "$win" "$marker_width" ||
    fail "the window did not take the width $marker_width"
  read -r wx wy ww wh < <(geometry "$win")

  phase="signal-$sig-kill"
  click $((wx + ww / 2)) $((wy + wh - 44))
  box=$(find_window "$qv_pid" Question) || fail "no confirmation after K I L L"
  x xdotool windowfocus --sync "$box" || true
  x xdotool key y
  wait_for 10 not_shows_window "$qv_pid" Question ||
    fail "the confirmation stayed open"
  wait_for 30 begins_with "$big" "$message" ||
    fail "the large file was not being written"

  phase="signal-$sig-signal"
  kill -"$sig" "$qv_pid"
  wait_for 30 process_ended "$qv_pid" || fail "quilvarden did not end on SIG$sig"
  local rc=0
  wait "$qv_pid" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc after SIG$sig, expected 1"

  phase="signal-$sig-check"
  [ -f "$big" ] || fail "the stopped file lost its name"
  [ "$(stat -c %s -- "$big")" -eq "$size" ] || fail "the stopped file changed size"
  begins_with "$big" "$message" || fail "the stopped file's start is not overwritten"
  [ "$(tail -c "${#tail_marker}" -- "$big")" = "$tail_marker" ] ||
    fail "the stopped file was written to its end"
  cmp -s -- "$small" "$work/after.orig" || fail "the file after it was touched"
  [ -z "$(find -P "$data" -regextype posix-extended -regex '.*/[0-9a-f]{8}')" ] ||
    fail "a file was renamed after SIG$sig"
  local win_width=$marker_width
  check_record "$options" 1 3 "$message"
  log "signal $sig: the large file stopped part way, the next one untouched," \
    "the settings stored (width $before_width -> $marker_width)"
}

# Whether window $1's outer width, frame included, is $2.
outer_width_is() {
  local gx gy gw gh fl fr ft fb
  read -r gx gy gw gh < <(geometry "$1")
  read -r fl fr ft fb < <(frame_extents "$1")
  [ "$((gw + fl + fr))" -eq "$2" ]
}
