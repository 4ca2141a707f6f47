#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own made afresh for each run.
# Every file and folder of drive C: and every registry key and value are
# listed before the install, after it and after the uninstall, and compared:
#   1. /S /CurrentUser puts in place the packaged program (byte for byte),
#      its uninstaller, a Start-menu entry, a "Send to" shortcut and an
#      uninstall entry. The installed program starts, shows its window and
#      ends with 1 on its Exit button, storing its settings. The silent
#      uninstall then leaves those settings, and nothing else.
#   2. /S /AllUsers, then an uninstall with /RemoveSettings: nothing is left
#      at all, neither the program's settings of step 1 nor those in the
#      user's key, while another key of the same maker stays.
#   installer_roundtrip.sh SETUP.exe PACKAGED.exe WINDOW_DRIVER.exe PREFIX
#                          [PACKAGED_CONSOLE.exe]
# With PACKAGED_CONSOLE.exe, the console program is installed beside the
# window program, byte for byte, and answers --version there.
# PREFIX is removed and made anew; it and PREFIX.work stay after a failure.
set -uo pipefail
if [ $# -ne 4 ] && [ $# -ne 5 ]; then
  echo "usage: $0 SETUP.exe PACKAGED.exe WINDOW_DRIVER.exe PREFIX" \
    "[PACKAGED_CONSOLE.exe]" >&2
  exit 2
fi
setup=$1 packaged=$2 driver=$3 prefix=$4 packaged_console=${5:-}
work=$prefix.work
case "$prefix" in
  "" | "$HOME/.wine" | /) echo "$0: refusing the prefix '$prefix'" >&2; exit 2 ;;
esac
rm -rf "$prefix" "$work"
mkdir -p "$work/home"

export WINEPREFIX=$prefix WINEDEBUG=-all
# Neither Mono nor Gecko, and no menu entries or file types for the Linux
# desktop: winemenubuilder would write them into the user's home. That home
# is a scratch folder too, so that nothing reaches the real one.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache \
  XDG_STATE_HOME=$work/home/.local/state
unset DISPLAY WAYLAND_DISPLAY

. "$(dirname "$0")/../../scripts/wine_server.sh"
log() { echo "installer_roundtrip: $*"; }
fail() {
  log "FAIL: $*"
  wineserver -k >/dev/null 2>&1
  exit 1
}
# Wine's processes write to a file: left on the test's output, the services
# Wine starts would keep it open.
quiet() { "$@" </dev/null >>"$work/wine.log" 2>&1; }
# The Unix path of a Windows folder variable such as APPDATA.
folder() {
  local win
  win=$(wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r')
  winepath -u "$win" 2>/dev/null
}
# The text of value $2 of registry key $1 (reg's further arguments after).
reg_value() {
  local key=$1 name=$2
  shift 2
  wine reg query "$key" /v "$name" "$@" </dev/null 2>/dev/null | tr -d '\r' |
    awk -v name="$name" '$1 == name {sub(/^.*REG_[A-Z_]+[ \t]+/, ""); print}'
}

# snapshot NAME: NAME.files lists every file (with its size), folder and link
# of drive C:; NAME.keys every registry key and every value with its key.
# The registry reaches the prefix's files when the session ends, which is
# waited for: every process of the prefix has ended by then.
snapshot() {
  wineserver -w
  (cd "$prefix/drive_c" &&
    find . \( -type f -printf 'f %s %p\n' \) -o \( ! -type f -printf '%y %p\n' \)) |
    LC_ALL=C sort >"$work/$1.files"
  local pair
  for pair in system:HKLM user:HKCU userdef:HKU\\.Default; do
    # Left out: what Wine records anew of the devices it finds at every
    # start (display adapters, monitors, network cards), and the display
    # devices of each session.
    awk -v root="${pair#*:}" '
      /^#/ || /^;;/ || /^WINE REGISTRY/ || /^$/ {next}
      {sub(/^ +/, "")}
      /\\$/ {sub(/\\$/, ""); part = part $0; next}
      {line = part $0; part = ""}
      line ~ /^\[/ {
        sub(/\] [0-9]+$/, "", line)
        key = root "\\" substr(line, 2)
        gsub(/\\\\/, "\\", key)
        skip = key ~ /^HKLM\\System\\CurrentControlSet\\Control\\(Class|Video)(\\|$)/ ||
               key ~ /^HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards(\\|$)/
        if (!skip) print key
        next
      }
      !skip {print key "\t" line}' "$prefix/${pair%%:*}.reg"
  done | LC_ALL=C sort >"$work/$1.keys"
}
# changes A B: "+ line" for what B has and A has not, "- line" the other way.
changes() {
  local kind
  for kind in files keys; do
    LC_ALL=C comm -13 "$work/$1.$kind" "$work/$2.$kind" | sed 's/^/+ /'
    LC_ALL=C comm -23 "$work/$1.$kind" "$work/$2.$kind" | sed 's/^/- /'
  done
}
# expect_only A B PATTERN WHAT: every change from A to B is an addition that
# matches the extended regular expression PATTERN (none at all when it is
# empty).
expect_only() {
  local unexpected
  if [ -n "$3" ]; then
    unexpected=$(changes "$1" "$2" | grep -Ev -e "^\+ ($3)")
  else
    unexpected=$(changes "$1" "$2")
  fi
  if [ -n "$unexpected" ]; then
    echo "$unexpected" | head -40
    fail "$4"
  fi
}
# uninstall DIR ARGS...: the silent uninstall, then what a restart does to
# the files the uninstaller marked for deletion at the next one (its own
# copy in the temporary folder).
uninstall() {
  local dir=$1
  shift
  quiet wine "$dir/uninstall.exe" /S "$@" || fail "the uninstaller exited with $?"
  wineserver -w
  quiet wine wineboot --restart || fail "wineboot --restart exited with $?"
}
# check_installed DIR MENU SENDTO: the files of an install, the program the
# packaged one.
check_installed() {
  local f
  for f in "$1/quilvarden.exe" "$1/uninstall.exe" "$2" "$3"; do
    [ -f "$f" ] || fail "not installed: $f"
  done
  cmp -s "$1/quilvarden.exe" "$packaged" ||
    fail "the installed quilvarden.exe is not the packaged program"
  if [ -n "$packaged_console" ]; then
    cmp -s "$1/quilvarden-kill.exe" "$packaged_console" ||
      fail "the installed quilvarden-kill.exe is not the packaged console program"
    wine "$1/quilvarden-kill.exe" --version </dev/null 2>/dev/null |
      grep -q "^quilvarden-kill (Quilvarden) " ||
      fail "the installed quilvarden-kill.exe does not answer --version"
  fi
}

quiet wine wineboot --init || fail "wineboot --init exited with $?"
# Without a display Wine's windows use the null driver.
quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
snapshot before
appdata=$(folder APPDATA)
programdata=$(folder ProgramData)
[ -n "$appdata" ] && [ -n "$programdata" ] || fail "no APPDATA or ProgramData"
sendto="$appdata/Microsoft/Windows/SendTo/Quilvarden.lnk"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quilvarden'

# 1. For the current user.
quiet wine "$setup" /S /CurrentUser || fail "the installer exited with $?"
location=$(reg_value "HKCU\\$uninstall_key" InstallLocation)
[ -n "$location" ] || fail "no uninstall entry under HKCU\\$uninstall_key"
dir=$(winepath -u "$location" 2>/dev/null)
menu="$appdata/Microsoft/Windows/Start Menu/Programs/Quilvarden.lnk"
check_installed "$dir" "$menu" "$sendto"
[ "$(reg_value "HKCU\\$uninstall_key" DisplayIcon)" = "$location\\quilvarden.exe" ] ||
  fail "the uninstall entry's icon is not the installed program"
log "installed for the current user in $location"

wine "$dir/quilvarden.exe" </dev/null >>"$work/wine.log" 2>&1 &
program=$!
quiet wine "$driver" wait-window || fail "the installed program shows no window"
quiet wine "$driver" click 1122
for _ in $(seq 200); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
  kill "$program"
  fail "the installed program did not end on Exit"
fi
wait "$program"
code=$?
[ "$code" -eq 1 ] || fail "the installed program ended with $code, not 1"
log "the installed program ran and ended with 1"
snapshot installed
changes before installed | sed 's/^/  /'

uninstall "$dir" /CurrentUser
snapshot uninstalled
# The settings the program stored: in the machine's key (that of 32-bit
# programs on 64-bit Windows) or in the user's.
settings='HKLM\\Software\\(Wow6432Node\\)?Tessmark|HKCU\\Software\\Tessmark'
expect_only before uninstalled "$settings" \
  "the uninstall for the current user left or removed more than the settings"
changes before uninstalled | grep -q $'Tessmark\\\\Quilvarden\t"Options"=' ||
  fail "the program's settings are gone after an uninstall without /RemoveSettings"
log "uninstalled for the current user; the settings stay"

# 2. For all users, and removing the settings: those of step 1, and a record
# in the user's key, as an ordinary user's program stores it.
for value in Options ExtraOptions; do
  quiet wine reg add 'HKCU\Software\Tessmark\Quilvarden' /v "$value" \
    /t REG_BINARY /d 00 /f
done
quiet wine reg add 'HKCU\Software\Tessmark\Other' /v Kept /d yes /f
quiet wine "$setup" /S /AllUsers || fail "the installer for all users exited with $?"
location=$(reg_value "HKLM\\$uninstall_key" InstallLocation /reg:32)
[ -n "$location" ] || fail "no uninstall entry under HKLM\\$uninstall_key"
dir=$(winepath -u "$location" 2>/dev/null)
check_installed "$dir" \
  "$programdata/Microsoft/Windows/Start Menu/Programs/Quilvarden.lnk" "$sendto"
log "installed for all users in $location"

uninstall "$dir" /AllUsers /RemoveSettings
snapshot removed
expect_only before removed $'HKCU\\\\Software\\\\Tessmark(\\\\Other)?(\t|$)' \
  "the uninstall for all users with /RemoveSettings left or removed something"
changes before removed | grep -q $'Tessmark\\\\Other\t"Kept"=' ||
  fail "another key of the same maker went with the settings"
log "uninstalled for all users with the settings; nothing else is left"

# The prefix's server ends, and what it kept in the temporary folder goes.
wineserver -k >/dev/null 2>&1
wineserver -w
wine_forget_server
rm -rf "$prefix" "$work"
exit 0
