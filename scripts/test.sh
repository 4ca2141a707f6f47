#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the Linux build's, then the
# Windows build's under Wine. Fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(
  cd "${QV_BUILD_DIR:-$root/build}"
  ctest --output-on-failure -j"$(nproc)" --timeout 600
)
"$root/scripts/test_windows.sh"
