#!/usr/bin/env bash
# The installer under Wine: a silent install for the current user puts the
# program, its uninstaller, a Start-menu entry, a "Send to" shortcut and an
# uninstall entry in place; the silent uninstall takes all of them away.
#   installer_roundtrip.sh SETUP.exe
# Runs in the prefix WINEPREFIX names.
set -uo pipefail
setup=$1
export WINEDEBUG=-all
. "$(dirname "$0")/../../scripts/wine_env.sh"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quilvarden'
fail() { echo "installer_roundtrip: FAIL: $*"; exit 1; }
quiet() { "$@" </dev/null >/dev/null 2>&1; }
# The Unix path of a Windows folder variable such as APPDATA.
folder() {
  local win
  win=$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')
  winepath -u "$win" 2>/dev/null
}

quiet wine "$setup" /S /CurrentUser || fail "the installer exited with $?"
location=$(wine reg query "$key" /v InstallLocation </dev/null 2>/dev/null |
  tr -d '\r' | awk '$1 == "InstallLocation" {sub(/^.*REG_SZ[ \t]+/, ""); print}')
[ -n "$location" ] || fail "no uninstall entry under $key"
dir=$(winepath -u "$location" 2>/dev/null)
appdata=$(folder APPDATA)
menu="$appdata/Microsoft/Windows/Start Menu/Programs/Quilvarden.lnk"
sendto="$appdata/Microsoft/Windows/SendTo/Quilvarden.lnk"
for f in "$dir/quilvarden.exe" "$dir/uninstall.exe" "$menu" "$sendto"; do
  [ -f "$f" ] || fail "not installed: $f"
done
echo "installer_roundtrip: installed in $location"

# The uninstaller copies itself elsewhere and ends at once; what it removes
# is waited for, for at most 30 s.
quiet wine "$dir/uninstall.exe" /S /CurrentUser || fail "the uninstaller exited with $?"
for _ in $(seq 300); do
  [ -e "$dir" ] || [ -e "$menu" ] || [ -e "$sendto" ] || break
  sleep 0.1
done
for f in "$dir" "$menu" "$sendto"; do
  [ -e "$f" ] && fail "left behind: $f"
done
quiet wine reg query "$key" && fail "the uninstall entry is left"
# The uninstaller ran from a copy of itself in TEMP, which Windows removes
# at its next start; here it goes once the uninstall is done.
temp=$(folder TEMP)
[ -d "$temp" ] || fail "no TEMP folder ($temp)"
rm -rf "$temp"/~nsu*.tmp
echo "installer_roundtrip: installed and uninstalled for the current user"
exit 0
