#!/usr/bin/env bash
# What the zip and the installer carry: the program without debug sections
# or symbols, whose code and resources are those of the built (and tested)
# program, and which is the zip's only file.
#   package_check.sh PACKAGED.exe BUILT.exe ZIP OBJDUMP OBJCOPY CMAKE
set -uo pipefail
if [ $# -ne 6 ]; then
  echo "usage: $0 PACKAGED.exe BUILT.exe ZIP OBJDUMP OBJCOPY CMAKE" >&2
  exit 2
fi
packaged=$1 built=$2 zip=$(realpath "$3") objdump=$4 objcopy=$5 cmake=$6
fail() { echo "package_check: FAIL: $*"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

"$objdump" -h "$built" >"$tmp/built.h" || fail "objdump cannot read $built"
"$objdump" -h "$packaged" >"$tmp/packaged.h" || fail "objdump cannot read $packaged"
# The check itself must see what it looks for: the built program has them.
grep -q ' \.debug_' "$tmp/built.h" || fail "the built program has no debug sections to strip"
if grep ' \.debug_' "$tmp/packaged.h"; then
  fail "the packaged program has debug sections"
fi
"$objdump" -t "$packaged" | grep -q '^no symbols$' ||
  fail "the packaged program has a symbol table"

# Stripping removed only what the program does not run: the sections it
# loads are those of the built program, byte for byte.
sections() { awk '$1 ~ /^[0-9]+$/ && $2 !~ /^\.debug_/ {print $2}' "$1"; }
[ "$(sections "$tmp/built.h")" = "$(sections "$tmp/packaged.h")" ] ||
  fail "the packaged program's sections differ from the built program's"
for section in $(sections "$tmp/built.h"); do
  "$objcopy" -O binary --only-section="$section" "$built" "$tmp/a" &&
    "$objcopy" -O binary --only-section="$section" "$packaged" "$tmp/b" ||
    fail "objcopy cannot read section $section"
  cmp -s "$tmp/a" "$tmp/b" || fail "section $section differs from the built program's"
done
grep -q ' \.rsrc ' "$tmp/packaged.h" || fail "the packaged program has no resources"

mkdir "$tmp/zip"
(cd "$tmp/zip" && "$cmake" -E tar xf "$zip") || fail "cannot unpack $zip"
[ "$(cd "$tmp/zip" && find . -mindepth 1)" = "./quilvarden.exe" ] ||
  fail "the zip holds other than quilvarden.exe: $(cd "$tmp/zip" && find . -mindepth 1)"
cmp -s "$tmp/zip/quilvarden.exe" "$packaged" ||
  fail "the zip's quilvarden.exe is not the packaged program"

echo "package_check: $(stat -c %s "$packaged") bytes packaged," \
  "$(stat -c %s "$built") built; no debug sections, same code and resources"
exit 0
