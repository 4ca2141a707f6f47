#!/usr/bin/env bash
# The console program on real files, as a script and a user at a terminal
# run it: a table of runs (passes, delete or keep, read-only files with and
# without -f, a folder with and without -r, a FIFO and a symlink refused,
# --dry-run touching nothing, --json parsed back, exit statuses), the table
# of bad usage, Ctrl+C from a real terminal (a pty made by `script`) in the
# middle of a large file, a second stop while that file is in flight, and
# the start question answered at a terminal.
#
#   cli_runs.sh PROGRAM WORK_FOLDER
#
# WORK_FOLDER is made afresh and removed at the end; nothing else is
# written. Exit status 0 when every check passed.
set -uo pipefail
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LANGUAGE LC_MESSAGES
# The window's settings would be stored here: the console program never
# reads or writes them, so the folder must not appear.
export XDG_CONFIG_HOME=$work/config

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
secret="the secret content that must not survive"

# run NAME EXPECTED_STATUS ARGS...: runs the program in $work/case with
# standard input closed off a terminal; its output in $out and $err.
run() {
  local name=$1 expected=$2 status
  shift 2
  (cd "$work/case" && "$prog" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  if [ "$status" -ne "$expected" ]; then
    fail "$name: exit status $status, expected $expected; stderr: $err"
  fi
}
fresh() { chmod -R u+w "$work/case" 2>/dev/null; rm -rf "$work/case"; mkdir "$work/case"; }
has() { [ -e "$work/case/$1" ] || [ -L "$work/case/$1" ]; }
content_is() { [ "$(cat "$work/case/$1" 2>/dev/null)" = "$2" ]; }
says() { grep -qF -- "$2" <<<"$1"; }
count_renamed() { find "$work/case" -name '0000000?' | wc -l; }

# --- The table of runs.

fresh; printf '%s' "$secret" >"$work/case/f"
run "one pass, deleted" 0 -u -y f
has f && fail "one pass, deleted: f is still there"
[ "$(count_renamed)" -eq 0 ] || fail "one pass, deleted: a renamed file is left"
[ -z "$err" ] || fail "one pass, deleted: said '$err' off a terminal"

fresh; printf '%s' "$secret" >"$work/case/f"
run "three passes, kept" 0 -n 3 -y f
has f && fail "three passes, kept: f keeps its name"
content_is 00000001 "$secret" && fail "three passes, kept: content survived"
[ "$(stat -c %s "$work/case/00000001")" -eq ${#secret} ] ||
  fail "three passes, kept: size changed"

fresh; printf '%s' "$secret" >"$work/case/f"
run "custom message" 0 --passes=1 --message=HELLO f
[ "$(head -c 5 "$work/case/00000001")" = HELLO ] ||
  fail "custom message: the pass does not begin with it"

fresh; printf '%s' "$secret" >"$work/case/ro"; chmod a-w "$work/case/ro"
run "read-only without -f" 1 -u ro
content_is ro "$secret" || fail "read-only without -f: touched"
says "$err" "ro: read-only: skipped without -f" || fail "read-only: said '$err'"
run "read-only with -f" 0 -u -f ro
has ro && fail "read-only with -f: still there"

fresh; mkdir -p "$work/case/d/sub"
printf '%s' "$secret" >"$work/case/d/a"; printf '%s' "$secret" >"$work/case/d/sub/b"
run "folder without -r" 1 -u d
content_is d/a "$secret" || fail "folder without -r: touched"
says "$err" "d: is a folder: not destroyed without -r" || fail "folder: said '$err'"
run "folder with -r" 0 -u -r d
{ has d/a || has d/sub/b; } && fail "folder with -r: files left"
has d/sub || fail "folder with -r: the folders went too"

fresh; printf '%s' "$secret" >"$work/case/target"
ln -s target "$work/case/link"; mkfifo "$work/case/fifo"
run "symlink and FIFO refused" 1 -u -y link fifo
content_is target "$secret" || fail "symlink: its target was touched"
[ -L "$work/case/link" ] || fail "symlink: the link went"
[ -p "$work/case/fifo" ] || fail "FIFO: it went"
says "$err" "link: is a symbolic link: never followed" || fail "link: '$err'"
says "$err" "fifo: is not a regular file: never opened" || fail "fifo: '$err'"

fresh; mkdir "$work/case/d"; printf '%s' "$secret" >"$work/case/d/a"
ln -s ../outside "$work/case/d/link"
run "symlink inside a tree" 1 -u -r d
has d/a && fail "symlink inside a tree: the file stayed"
[ -L "$work/case/d/link" ] || fail "symlink inside a tree: the link went"
says "$err" "1 symbolic link(s) inside left as they are" || fail "inside: '$err'"

fresh; mkdir "$work/case/d"; printf '%s' "$secret" >"$work/case/d/a"
printf 'x' >"$work/case/d/b"
run "dry run" 0 --dry-run -u -r d
content_is d/a "$secret" && content_is d/b x || fail "dry run: touched a file"
says "$out" "Would destroy 2 file(s)" || fail "dry run: listed '$out'"
says "$out" "$work/case/d/a" || fail "dry run: a is not listed"

fresh; printf '%s' "$secret" >"$work/case/-n"
run "a file named -n after --" 0 -u -- -n
has -- -n && fail "a file named -n: still there"

# --json: one object per file as it ends, parsed back; --report=FILE.
fresh; printf '%s' "$secret" >"$work/case/a"; printf '%s' "$secret" >"$work/case/ro"
chmod a-w "$work/case/ro"
run "json and report" 1 --json --report=report.json -u -y a ro
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "json: not one line per file: '$out'"
jq -e -s 'length == 2
  and .[0].path == "'"$work/case/a"'" and .[0].status == "filled"
  and .[0].deleted == true
  and .[1].path == "'"$work/case/ro"'" and .[1].status == "read_only_skipped"
  and .[1].deleted == false' <<<"$out" >/dev/null ||
  fail "json: parsed back as $(jq -c -s . <<<"$out" 2>&1)"
jq -e '(.files | length) == 2 and .settings.delete_files == true' \
  "$work/case/report.json" >/dev/null || fail "report: $(cat "$work/case/report.json")"
run "text report" 0 --report=report.txt -u -f ro
grep -q "report of a run" "$work/case/report.txt" || fail "text report: missing"
run "report into a missing folder" 1 --report=no/such/r.txt -y report.json
says "$err" "the report could not be written to" || fail "report failure: '$err'"

fresh
run "missing file" 1 -u nothing-here
says "$err" "nothing-here: not found" || fail "missing: said '$err'"

fresh; printf '%s' "$secret" >"$work/case/f"
run "verify" 0 --verify -u f
has f && fail "verify: the file stayed"

# --- The table of bad usage: status 2, a usage line, nothing touched.

while IFS='|' read -r name args; do
  fresh; printf '%s' "$secret" >"$work/case/f"
  # shellcheck disable=SC2086
  run "bad usage: $name" 2 $args
  content_is f "$secret" || fail "bad usage: $name: the file was touched"
  says "$err" "Usage: quilvarden-kill [OPTION]... PATH..." ||
    fail "bad usage: $name: no usage line in '$err'"
  [ -z "$out" ] || fail "bad usage: $name: wrote '$out' to standard output"
done <<'TABLE'
unknown option|--frobnicate -u f
unknown short option|-uZ f
passes 0|--passes=0 -u f
passes abc|--passes=abc -u f
passes past the limit|-n 2147483648 -u f
negative passes|-n -3 -u f
missing argument|-u f -n
argument not wanted|--delete=yes f
ambiguous abbreviation|--ver f
no path|-u -y
TABLE

run "help" 0 --help
says "$out" "--passes=N" || fail "help: '$out'"
run "version" 0 --version
says "$out" "quilvarden-kill (Quilvarden)" || fail "version: '$out'"
err=$(env LC_ALL=ru_RU.UTF-8 "$prog" --bogus 2>&1 </dev/null)
[ $? -eq 2 ] || fail "Russian usage: exit status"
says "$err" "Использование: quilvarden-kill" || fail "Russian usage: '$err'"

# --- Ctrl+C from a real terminal, in the middle of a large file.

# at_terminal PRESSES ARGS...: runs the program at a pty and, once the file
# shows progress, types Ctrl+C PRESSES times. Sets $status, $log. Ctrl+C
# reaches the whole foreground group, the shell that `script` starts too: the
# shell is named, and it traps the signal (a trap is reset for the program it
# starts) so that it lives to record the program's own exit status.
at_terminal() {
  local presses=$1 status_file="$work/status"
  shift
  rm -f "$status_file" "$work/log"
  {
    # Wait for the progress line: the first file is then in flight.
    for _ in $(seq 100); do
      grep -q '%' "$work/log" 2>/dev/null && break
      sleep 0.1
    done
    for _ in $(seq "$presses"); do printf '\003'; done
    # Input stays open until the program has ended, or for 15 s.
    for _ in $(seq 150); do [ -e "$status_file" ] && break; sleep 0.1; done
  } | (cd "$work/case" && SHELL=/bin/sh script -q -e -f -c \
        "trap : INT; $(printf '%q ' "$prog" "$@"); echo \$? > $(printf '%q' "$status_file")" \
        "$work/log" >/dev/null 2>&1)
  status=$(cat "$status_file" 2>/dev/null || echo none)
  log=$(tr -d '\r' <"$work/log")
}

fresh
dd if=/dev/urandom of="$work/case/big" bs=1M count=64 status=none
printf '%s' "$secret" >"$work/case/small"
start=$(date +%s)
at_terminal 1 -y -u -n 1000 big small
[ "$status" = 1 ] || fail "Ctrl+C: exit status $status, expected 1; $log"
has big || fail "Ctrl+C: the file in flight lost its name"
content_is small "$secret" || fail "Ctrl+C: a later file was started"
says "$log" "big: Stopped part way" || fail "Ctrl+C: said '$log'"
says "$log" "small: not started" || fail "Ctrl+C: small: said '$log'"
[ $(($(date +%s) - start)) -lt 14 ] || fail "Ctrl+C: the run went on"

# A second stop while the file is still in flight ends the program at once.
# A terminal flushes its input at Ctrl+C, so two presses cannot reach it
# together: the second comes as SIGTERM, right behind a SIGINT, as `kill`
# would send it.
fresh
dd if=/dev/urandom of="$work/case/big" bs=1M count=64 status=none
start=$(date +%s)
head -c 65536 "$work/case/big" >"$work/head"
(cd "$work/case" && exec "$prog" -y -u -n 1000 big >"$work/out" 2>"$work/err") &
pid=$!
# The file is in flight once its first bytes have been overwritten.
for _ in $(seq 100); do
  cmp -s -n 65536 "$work/head" "$work/case/big" || break
  sleep 0.1
done
kill -INT "$pid"; kill -TERM "$pid"
wait "$pid"
status=$?
err=$(cat "$work/err")
[ "$status" = 1 ] || fail "two stops: exit status $status, expected 1; $err"
has big || fail "two stops: the file in flight lost its name"
says "$err" "Ending at once: the file in flight is left as it is." ||
  fail "two stops: said '$err'"
says "$err" "big: left as it was when the program ended at once" ||
  fail "two stops: the file's line: '$err'"
[ $(($(date +%s) - start)) -lt 14 ] || fail "two stops: did not end at once"

# The start question at a terminal: answered no, nothing is touched.
fresh; printf '%s' "$secret" >"$work/case/f"
rm -f "$work/status"
printf 'n\n' | (cd "$work/case" && SHELL=/bin/sh script -q -e -f -c \
  "$(printf '%q ' "$prog" -u f); echo \$? > $(printf '%q' "$work/status")" \
  "$work/log" >/dev/null 2>&1)
log=$(tr -d '\r' <"$work/log")
[ "$(cat "$work/status")" = 1 ] || fail "question: exit $(cat "$work/status")"
content_is f "$secret" || fail "question answered no: the file was touched"
says "$log" "kill them all?" || fail "question: not asked: '$log'"

[ -e "$work/config" ] && fail "the window's settings folder was made"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "All console runs passed."
