#!/usr/bin/env bash
# Configures and builds into build/ with the default preset of
# CMakePresets.json. Arguments go to `cmake --build`: none builds every
# target, the tests included; `--target quilvarden` only the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
