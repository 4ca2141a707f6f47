# The "signals" scenario of run_e2e.sh (sourced by it; uses its helpers):
# SIGTERM, SIGHUP and SIGINT end the program as its close box does, also two
# of them heard together while the file is still being written: the second
# waits for the file to stop as the first does.

# For each signal: a 4 GiB file with a marker at its end, then a small file,
# listed from the command line; 3 passes with "Delete files". The signal
# comes once the large file's first pass has begun. The program must end by
# itself with the exit code of a normal end (1), the large file stopped part
# way (its name and size kept, its start overwritten, its end untouched),
# the small file exactly as it was, and the settings stored. With "twice",
# SIGTERM and SIGHUP come together: sent while the program is held stopped,
# both are pending when it goes on, so its handler hears both before the
# window reads either (two of one kind would merge into one).
run_signal_scenario() {
  local sig=$1 message="signal marker" tail_marker="END-OF-THE-LARGE-FILE"
  phase="signal-$sig-setup"
  # Stored by the program only: a record that comes back changed shows it.
  local -r marker_width=$((win_width - 10))
  local before_width=$win_width
  start_on_large_file "signal-$sig" "$message" "$tail_marker"
  local options=$home/.config/quilvarden/Options
  local big=$data/large.bin small=$data/after.txt size=$((4 << 30))
  # The window is narrowed: the record must store the new width.
  local fl fr ft fb
  read -r fl fr ft fb < <(frame_extents "$win")
  x xdotool windowsize --sync "$win" $((marker_width - fl - fr)) \
    $((win_height - ft - fb))
  wait_for 10 outer_width_is "$win" "$marker_width" ||
    fail "the window did not take the width $marker_width"

  phase="signal-$sig-kill"
  kill_large_file "$message"

  phase="signal-$sig-signal"
  local what="SIG$sig"
  [ "$sig" = twice ] && what="SIGTERM and SIGHUP"
  if [ "$sig" = twice ]; then
    kill -STOP "$qv_pid"
    kill -TERM "$qv_pid"
    kill -HUP "$qv_pid"
    kill -CONT "$qv_pid"
  else
    kill -"$sig" "$qv_pid"
  fi
  wait_for 30 process_ended "$qv_pid" || fail "quilvarden did not end on $what"
  local rc=0
  wait "$qv_pid" || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc after $what, expected 1"

  phase="signal-$sig-check"
  [ -f "$big" ] || fail "the stopped file lost its name"
  [ "$(stat -c %s -- "$big")" -eq "$size" ] || fail "the stopped file changed size"
  begins_with "$big" "$message" || fail "the stopped file's start is not overwritten"
  [ "$(tail -c "${#tail_marker}" -- "$big")" = "$tail_marker" ] ||
    fail "the stopped file was written to its end"
  cmp -s -- "$small" "$work/after.orig" || fail "the file after it was touched"
  [ -z "$(find -P "$data" -regextype posix-extended -regex '.*/[0-9a-f]{8}')" ] ||
    fail "a file was renamed after $what"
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
