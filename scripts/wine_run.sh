#!/usr/bin/env bash
# Runs one Windows test program under Wine: wine_run.sh PROGRAM.exe [ARGS...]
#
# Passes only when the program exited with 0 AND printed a GoogleTest summary
# of at least one passed test AND reported no failed test. Anything else fails
# with a line "wine_run: FAIL: <reason>", so a Wine that runs nothing and exits
# 0 (wine64 without wine32 does) can never pass.
#
# WINEPREFIX must name the build's private prefix (see wine_prefix.sh); the
# user's ~/.wine is refused. QV_WINE names the wine command (default: wine).
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: wine_run.sh PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
if [ -z "${WINEPREFIX:-}" ] || [ "$WINEPREFIX" = "$HOME/.wine" ]; then
  echo "wine_run: FAIL: WINEPREFIX must name a private prefix" >&2
  exit 2
fi
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
. "$(dirname "$0")/wine_env.sh"
wine=${QV_WINE:-wine}

# The output goes to a file, not a pipe: background processes that Wine
# starts must not hold the caller's pipe open (CTest would wait for them).
log=$(mktemp "${TMPDIR:-/tmp}/wine_run.XXXXXX")
trap 'rm -f "$log"' EXIT
"$wine" "$@" </dev/null >"$log" 2>&1
rc=$?
cat "$log"

if grep -q '^\[  FAILED  \]' "$log"; then
  echo "wine_run: FAIL: the program reported failed tests (exit code $rc)"
  exit 1
fi
if [ "$rc" -ne 0 ]; then
  echo "wine_run: FAIL: exit code $rc"
  exit 1
fi
if ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$log"; then
  echo "wine_run: FAIL: no summary of passed tests in the output"
  exit 1
fi
exit 0
