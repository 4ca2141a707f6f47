# Sourced by the Wine scripts that need a desktop, once `tmp` names their
# temporary folder and `pids` the processes their cleanup ends:
#   wait_for SECONDS COMMAND...  runs COMMAND every 0.1 s until it succeeds,
#                                 for at most SECONDS; fails when it never did
#   start_x_session               an Xvfb screen of 1280x1024 with openbox,
#                                 DISPLAY set to it; fails when Xvfb did not
#                                 start

wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_x_session() {
  exec 9>"$tmp/display"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 15 grep -q '^[0-9]' "$tmp/display" || return 1
  export DISPLAY=":$(head -1 "$tmp/display")"
  openbox >"$tmp/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
}
