#!/usr/bin/env bash
# Cross-builds the 32-bit Windows program, its installer and the tests into
# build-win32/ (or $QV_WIN32_BUILD_DIR) and runs every test under Wine,
# headless, in a private prefix inside that folder. Installs what is missing
# with apt-get (as root, or through sudo), the i386 architecture for Wine
# included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_WIN32_BUILD_DIR:-$root/build-win32}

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

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake --build "$build" -j"$jobs"

# However the run ends, Wine's server for the prefix ends with it.
trap '"$root/scripts/wine_prefix.sh" stop "$build/wineprefix" || true' EXIT
cd "$build"
# Wine must find no display, whatever this shell has.
env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --output-on-failure -j"$jobs" --timeout 600
