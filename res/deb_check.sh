#!/usr/bin/env bash
# Builds the Debian package of the build in $1 into a scratch folder and
# checks it: lintian reports no error, and the package holds the program, its
# menu entry, icon, metainfo, manual page and manual, and the console
# program with its manual page.
set -euo pipefail
build=${1:?usage: deb_check.sh BUILD_DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/quilvarden_*.deb)
# lintian warns when run as root; only its findings matter here. It leaves
# files in its temporary folder, which is the scratch folder here.
TMPDIR=$out lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 |
  grep -v 'running with root privileges' || true
TMPDIR=$out lintian --fail-on error "$deb" >/dev/null 2>&1 || {
  echo "deb_check: lintian reports errors" >&2
  exit 1
}
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
fail=0
for f in usr/bin/quilvarden usr/bin/quilvarden-kill \
         usr/share/applications/quilvarden.desktop \
         usr/share/icons/hicolor/scalable/apps/quilvarden.svg \
         usr/share/metainfo/com.tessmark.quilvarden.metainfo.xml \
         usr/share/man/man1/quilvarden.1.gz \
         usr/share/man/man1/quilvarden-kill.1.gz \
         usr/share/doc/quilvarden/manual.md \
         usr/share/doc/quilvarden/ru/manual.md \
         usr/share/doc/quilvarden/copyright; do
  grep -qx "\./$f" <<<"$contents" || { echo "deb_check: $f missing" >&2; fail=1; }
done
exit $fail
