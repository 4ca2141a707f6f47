#!/usr/bin/env bash
# Sets up, builds and starts Quilvarden. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${QV_BUILD_DIR:-$root/build}/quilvarden" "$@"
