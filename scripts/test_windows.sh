#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program, its installer and the tests into
# build-win32/ (the win32 preset of CMakePresets.json) and runs every test
# under Wine, headless, in a private prefix inside that folder. Installs what
# is missing with apt-get (as root, or through sudo), the i386 architecture
# for Wine included.
#
# Nothing of the run goes outside build-win32/: Wine's home and XDG folders
# are build-win32/wine-home (scripts/wine_env.sh), the tests' temporary
# folders (TMPDIR for the scripts, the prefixes' own for the Windows
# programs) must be empty after the run, and nothing in the home folder may
# be new or changed (see scripts/test_session.sh); each failure names what
# was left. Last, it lists every test that skipped, with its reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-win32
cd "$root"
. scripts/test_session.sh

packages=(cmake make googletest locales g++-mingw-w64-i686-posix
          binutils-mingw-w64-i686 wine wine32:i386 fonts-wine nsis)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture (Wine runs 32-bit programs with it)"
  $sudo dpkg --add-architecture i386
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

watch_home "$build/Testing/home-mark"
cmake --preset win32 >/dev/null
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake --build --preset win32 -j"$jobs"

# The Windows programs' temporary folders: each prefix's own, for its user
# (a prefix is kept from run to run, and made by the first test when
# missing). Emptied first, they must be empty after the run.
windows_temp() {
  local temp
  for temp in "$build"/wineprefix*/drive_c/users/*/{Temp,AppData/Local/Temp}; do
    if [ -d "$temp" ]; then echo "$temp"; fi
  done
}
mapfile -t temps < <(windows_temp)
for temp in "${temps[@]}"; do fresh_folder "$temp" 755; done

# However the run ends, Wine's server for the prefix ends with it. Wine's
# clients find their server through TMPDIR: the one the tests have.
export TMPDIR=$build/test-tmp
trap '"$root/scripts/wine_prefix.sh" stop "$build/wineprefix" || true' EXIT
# Wine must find no display, whatever this shell has.
unset DISPLAY WAYLAND_DISPLAY
status=0
run_suite win32 "$build" -j"$jobs" || status=$?
mapfile -t temps < <(windows_temp)
left_in "${temps[@]}" || status=1
[ "$status" -eq 0 ] || exit "$status"

# Run by scripts/test.sh, which does both for every suite at its end.
if [ -z "${QV_RUN_BY_TEST_SH:-}" ]; then
  check_home || status=1
  list_skipped "Windows under Wine=$build"
fi
exit "$status"
