#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; fails when any test fails.
# The Linux suite runs twice: in the ordinary build, and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report ends the test
# with an exit code of its own: 86 for ASan, 87 for UBSan). Then the Windows
# build's tests run under Wine. First of all, the sources' format is checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"
"$root/scripts/check_format.sh"
"$root/scripts/build.sh"
(cd "${QV_BUILD_DIR:-$root/build}" &&
   ctest --output-on-failure -j"$jobs" --timeout 600)

echo "== The same suite under ASan and UBSan (build-asan/)"
cd "$root"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "== The Windows build's tests under Wine (build-win32/)"
"$root/scripts/test_windows.sh"
