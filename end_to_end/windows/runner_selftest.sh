#!/usr/bin/env bash
# Proves that wine_run.sh fails every run that did not pass:
#   runner_selftest.sh WINE_RUN ALWAYS_FAILS.exe EXITS_SILENTLY.exe
set -uo pipefail
wine_run=$1
always_fails=$2
exits_silently=$3

passed=0
failed=0
# expect_failure NAME REASON COMMAND...: the command must exit non-zero and
# name REASON.
expect_failure() {
  local name=$1 reason=$2
  shift 2
  local output rc
  output=$("$@" 2>&1)
  rc=$?
  if [ "$rc" -ne 0 ] && grep -qF "wine_run: FAIL: $reason" <<<"$output"; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "NOT OK: $name (exit code $rc)"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}

expect_failure "a failing test fails the run" "the program reported failed" \
  "$wine_run" "$always_fails"
expect_failure "a program that runs no test fails the run" "no summary" \
  "$wine_run" "$exits_silently"
# A wine that starts nothing and exits 0, as wine64 without wine32 does.
expect_failure "a Wine that runs nothing fails the run" "no summary" \
  env QV_WINE=true "$wine_run" "$always_fails"
expect_failure "a failing exit code fails the run" "exit code 3" \
  env QV_WINE=sh "$wine_run" -c 'echo "[  PASSED  ] 1 test."; exit 3'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
