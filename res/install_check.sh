#!/usr/bin/env bash
# Installs the build in $1 into a scratch DESTDIR under the prefix /usr and
# checks the result as a desktop reads it: every file in place, the PNGs of
# the sizes their folders name, the menu entry and the metainfo accepted by
# their validators, and no file type associated with the program.
set -euo pipefail
build=${1:?usage: install_check.sh BUILD_DIR}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr/share
fail=0
problem() { echo "install_check: $*" >&2; fail=1; }

[[ -x $dest/usr/bin/quilvarden ]] || problem "usr/bin/quilvarden missing"
[[ -x $dest/usr/bin/quilvarden-kill ]] || problem "usr/bin/quilvarden-kill missing"
for f in applications/quilvarden.desktop \
         metainfo/com.tessmark.quilvarden.metainfo.xml \
         icons/hicolor/scalable/apps/quilvarden.svg; do
  [[ -f $root/$f ]] || problem "share/$f missing"
done

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 32 48 64 128 256; do
  png=$root/icons/hicolor/${size}x${size}/apps/quilvarden.png
  if [[ ! -f $png ]]; then
    problem "${size}x${size} icon missing"
    continue
  fi
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] ||
    problem "${size}x${size} icon is ${w}x${h}"
done

desktop=$root/applications/quilvarden.desktop
desktop-file-validate "$desktop" || problem "desktop-file-validate refused the entry"
appstreamcli validate --no-net --pedantic \
  "$root/metainfo/com.tessmark.quilvarden.metainfo.xml" >/dev/null ||
  problem "appstreamcli refused the metainfo"
appstreamcli validate-tree --no-net "$dest/usr" >/dev/null ||
  problem "appstreamcli refused the installed tree"

# The entry must name the installed binary and hand it local paths.
grep -qx 'Exec=quilvarden %F' "$desktop" || problem "Exec is not 'quilvarden %F'"

# Any MimeType makes the program a candidate default for that type wherever no
# other application claims it (a folder or an unknown file opened by double
# click would land in a shredder). It stays reachable through every file
# manager's "Open With Other Application" without one.
if grep -q '^MimeType' "$desktop"; then
  problem "the desktop entry associates file types"
fi

exit $fail
