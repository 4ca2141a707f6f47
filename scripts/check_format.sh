#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of
# it with the tree's .clang-format, and names the files that do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cc' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/dev/null; then
  echo "These files differ from clang-format's form (run clang-format -i):"
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "  $f"
  done
  exit 1
fi
echo "Format: ${#files[@]} files as clang-format makes them."
