#!/usr/bin/env bash
# Sets up, builds and starts Quilvarden. Arguments go to the program. Only
# the program is built (into build/, the default preset), not the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target quilvarden
exec "$root/build/quilvarden" "$@"
