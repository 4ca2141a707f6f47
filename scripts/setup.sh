#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing. Uses sudo unless it already runs as root.
set -euo pipefail
packages=(cmake g++ make qt6-base-dev libgtest-dev libgmock-dev fonts-dejavu-core
          fonts-liberation2 xvfb xdotool x11-utils xauth imagemagick appstream
          desktop-file-utils qt6-translations-l10n openbox lintian dpkg-dev
          clang-format btrfs-progs xfsprogs libx11-dev jq fio)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
  "${missing[@]}"
