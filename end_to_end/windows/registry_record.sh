#!/usr/bin/env bash
# The record a first start stores under Wine is, byte for byte, the one the
# Linux build writes for the same settings:
#   registry_record.sh WINE_RUN STORE_FIRST_START.exe EXPECTED.hex
# EXPECTED.hex holds the 108 bytes in hex that the Linux build stores on a
# first start in an English locale.
set -uo pipefail
wine_run=$1
program=$2
expected=$(tr -d ' \n' <"$3")
export WINEDEBUG=-all
. "$(dirname "$0")/../../scripts/wine_env.sh"
key='HKLM\SOFTWARE\Tessmark\Quilvarden'

# The program's keys are removed before the run and after it.
forget() {
  for k in "$key" 'HKCU\Software\Tessmark\Quilvarden'; do
    wine reg delete "$k" /f </dev/null >/dev/null 2>&1
  done
}
forget
out=$(mktemp)
trap 'rm -f "$out"; forget' EXIT
"$wine_run" "$program" || exit 1

wine reg query "$key" /v Options </dev/null >"$out" 2>&1
cat "$out"
stored=$(tr -d '\r' <"$out" | awk '$1 == "Options" && $2 == "REG_BINARY" {print tolower($3)}')
if [ -z "$stored" ]; then
  echo "registry_record: FAIL: no REG_BINARY value Options under $key"
  exit 1
fi
if [ "${#stored}" -ne 216 ]; then
  echo "registry_record: FAIL: $((${#stored} / 2)) bytes stored, not 108"
  exit 1
fi
if [ "$stored" != "$expected" ]; then
  echo "registry_record: FAIL: stored and expected records differ"
  echo "stored:   $stored"
  echo "expected: $expected"
  exit 1
fi
echo "registry_record: the stored record is the Linux build's, 108 bytes"
