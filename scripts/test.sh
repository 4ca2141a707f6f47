#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; fails when any test fails.
# First the sources' format and the layers' includes are checked. The Linux
# suite runs twice, each with its preset of CMakePresets.json: in build/
# (default), and in build-asan/ (asan), a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report ends the test with an exit code of
# its own: 86 for ASan, 87 for UBSan). Then scripts/test_windows.sh runs
# the Windows build's tests under Wine (build-win32/).
#
# The run leaves the machine as it found it, and fails when it does not:
# each suite has a temporary folder (TMPDIR) and a runtime folder
# (XDG_RUNTIME_DIR) of its own in its build folder, which must be empty
# after it, and nothing in the home folder may be new or changed at the end
# (see scripts/test_session.sh); each failure names what was left. Last, it
# lists every test that skipped, with its reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/test_session.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

scripts/setup.sh
scripts/check_format.sh
scripts/check_layers.sh
watch_home "$root/build/Testing/home-mark"

echo "== The suite (build/)"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
run_suite default "$root/build" -j"$jobs"

echo "== The same suite under ASan and UBSan (build-asan/)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
run_suite asan "$root/build-asan" -j"$jobs"

echo "== The Windows build's tests under Wine (build-win32/)"
QV_RUN_BY_TEST_SH=1 scripts/test_windows.sh

status=0
check_home || status=1
list_skipped "Linux=$root/build" "ASan and UBSan=$root/build-asan" \
  "Windows under Wine=$root/build-win32"
exit "$status"
