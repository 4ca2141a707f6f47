#!/usr/bin/env bash
# A file that a folder's listing names but that cannot be opened by that
# name is listed and told as not destroyed, never left out of the run
# unseen. Wine in a locale that is not UTF-8 makes one of every name that is
# not ASCII: it lists "Жук.txt" under a name nothing can open.
#   unopenable_name.sh QUILVARDEN-KILL.exe
set -uo pipefail
program=$1
export WINEDEBUG=-all
. "$(dirname "$0")/../../scripts/wine_env.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-unopenable.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/sub"
printf 'plain secret' >"$work/tree/a.txt"
printf 'beetle secret' >"$work/tree/sub/Жук.txt"

err=$(cd "$work" && LC_ALL=C wine "$program" -y -u -r 'tree' 2>&1 </dev/null)
status=$?
failures=0
fail() { echo "unopenable_name: FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1; said: $err"
printf '%s\n' "$err" | tr -d '\r' | grep -q 'tree\\sub\\.*: Not Found$' ||
  fail "no line tells that the file in sub was not destroyed: $err"
[ "$(cat "$work/tree/sub/Жук.txt" 2>/dev/null)" = 'beetle secret' ] ||
  fail "the file that could not be opened was changed"
[ ! -e "$work/tree/a.txt" ] && [ -z "$(ls "$work/tree" | grep -v '^sub$')" ] ||
  fail "the plain file was not destroyed: $(ls "$work/tree")"
if [ "$failures" -gt 0 ]; then exit 1; fi
echo "unopenable_name: the file listed under a name that cannot be opened was told"
