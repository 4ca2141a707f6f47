#!/usr/bin/env bash
# What the zip and the installer carry: the window program and the console
# program, each without debug sections or symbols, whose code and resources
# are those of the built (and tested) program; they are the zip's only files.
#   package_check.sh PACKAGED.exe BUILT.exe ZIP OBJDUMP OBJCOPY CMAKE
#                    PACKAGED_CONSOLE.exe BUILT_CONSOLE.exe
set -uo pipefail
if [ $# -ne 8 ]; then
  echo "usage: $0 PACKAGED.exe BUILT.exe ZIP OBJDUMP OBJCOPY CMAKE" \
    "PACKAGED_CONSOLE.exe BUILT_CONSOLE.exe" >&2
  exit 2
fi
packaged=$1 built=$2 zip=$(realpath "$3") objdump=$4 objcopy=$5 cmake=$6
packaged_console=$7 built_console=$8
fail() { echo "package_check: FAIL: $*"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# check_stripped PACKAGED BUILT NAME [RESOURCES]: PACKAGED is BUILT without
# its debug sections and symbols, every loaded section byte for byte.
check_stripped() {
  local packaged=$1 built=$2 name=$3 section
  "$objdump" -h "$built" >"$tmp/built.h" || fail "objdump cannot read $built"
  "$objdump" -h "$packaged" >"$tmp/packaged.h" || fail "objdump cannot read $packaged"
  # The check itself must see what it looks for: the built program has them.
  grep -q ' \.debug_' "$tmp/built.h" || fail "the built $name has no debug sections to strip"
  if grep ' \.debug_' "$tmp/packaged.h"; then
    fail "the packaged $name has debug sections"
  fi
  "$objdump" -t "$packaged" | grep -q '^no symbols$' ||
    fail "the packaged $name has a symbol table"
  # Stripping removed only what the program does not run: the sections it
  # loads are those of the built program, byte for byte.
  [ "$(sections "$tmp/built.h")" = "$(sections "$tmp/packaged.h")" ] ||
    fail "the packaged $name's sections differ from the built program's"
  for section in $(sections "$tmp/built.h"); do
    "$objcopy" -O binary --only-section="$section" "$built" "$tmp/a" &&
      "$objcopy" -O binary --only-section="$section" "$packaged" "$tmp/b" ||
      fail "objcopy cannot read section $section of $name"
    cmp -s "$tmp/a" "$tmp/b" || fail "section $section of $name differs from the built program's"
  done
}
sections() { awk '$1 ~ /^[0-9]+$/ && $2 !~ /^\.debug_/ {print $2}' "$1"; }
check_stripped "$packaged_console" "$built_console" quilvarden-kill.exe
check_stripped "$packaged" "$built" quilvarden.exe
grep -q ' \.rsrc ' "$tmp/packaged.h" || fail "the packaged program has no resources"

mkdir "$tmp/zip"
(cd "$tmp/zip" && "$cmake" -E tar xf "$zip") || fail "cannot unpack $zip"
[ "$(cd "$tmp/zip" && find . -mindepth 1 | sort)" = $'./quilvarden-kill.exe\n./quilvarden.exe' ] ||
  fail "the zip holds other than the two programs: $(cd "$tmp/zip" && find . -mindepth 1)"
cmp -s "$tmp/zip/quilvarden.exe" "$packaged" ||
  fail "the zip's quilvarden.exe is not the packaged program"
cmp -s "$tmp/zip/quilvarden-kill.exe" "$packaged_console" ||
  fail "the zip's quilvarden-kill.exe is not the packaged console program"

echo "package_check: $(stat -c %s "$packaged") bytes packaged," \
  "$(stat -c %s "$built") built; no debug sections, same code and resources"
exit 0
