#!/usr/bin/env bash
# Prepares or ends the private Wine prefix that the Windows tests run in.
#   wine_prefix.sh start PREFIX LOCALES   create the prefix if needed, start
#                                         a persistent wineserver and Wine's
#                                         services for the test session
#   wine_prefix.sh stop PREFIX            end that wineserver and everything
#                                         it serves, and remove the folder
#                                         the server kept (in TMPDIR or /tmp)
# Wine's home and XDG folders are wine-home beside PREFIX (wine_env.sh).
# LOCALES is a folder for private Linux locales (used through LOCPATH): the
# tests under a Russian locale need ru_RU.UTF-8, which the machine need not
# have, and nothing of the machine's own configuration is changed.
set -euo pipefail

action=${1:?usage: wine_prefix.sh start|stop PREFIX [LOCALES]}
prefix=${2:?usage: wine_prefix.sh start|stop PREFIX [LOCALES]}
export WINEPREFIX=$prefix
export WINEDEBUG=-all
. "$(dirname "$0")/wine_env.sh"
# Wine's windows must not look for a display, whatever the caller has.
unset DISPLAY WAYLAND_DISPLAY

# Every Wine process here runs detached from the caller's output: Wine's
# background services would otherwise inherit it and keep it open.
quiet() { "$@" </dev/null >>"$prefix.log" 2>&1; }

case "$action" in
  start)
    locales=${3:?usage: wine_prefix.sh start PREFIX LOCALES}
    if [ ! -d "$locales/ru_RU.UTF-8" ]; then
      mkdir -p "$locales"
      localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" || {
        # localedef warns (exit 1) about things it still compiles.
        [ -d "$locales/ru_RU.UTF-8" ] || exit 1
      }
    fi
    # A prefix links its user's shell folders (Desktop, Documents...) into
    # the home it was made in: one made before the home beside it is made
    # again.
    if [ ! -f "$prefix/.qv_ready_v3" ]; then
      rm -rf "$prefix" "$prefix.log"
      quiet wine wineboot --init
      # Without a display Wine's windows use the null driver.
      quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
      # Windows hides a file by its attribute only; Wine would also mark
      # every name that starts with '.' hidden in folder listings.
      quiet wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
      # The registry reaches the prefix's files when the server ends.
      quiet wineserver -w
      if ! grep -q '"Graphics"="null"' "$prefix/user.reg" ||
         ! grep -q '"ShowDotFiles"="Y"' "$prefix/user.reg"; then
        echo "wine_prefix: the prefix was not set up, see $prefix.log" >&2
        exit 1
      fi
      touch "$prefix/.qv_ready_v3"
    fi
    # Wine's own fonts in the prefix's font folder, as Windows has its
    # fonts: with them the dialog font "MS Sans Serif" 8 has the metrics of
    # Windows at 96 dpi, so dialog templates get their Windows sizes. Copied
    # while no Wine process runs, before the session's server starts.
    fonts=/usr/share/wine/fonts
    if [ -d "$fonts" ]; then
      mkdir -p "$prefix/drive_c/windows/Fonts"
      cp -n "$fonts"/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    # A server an earlier session left running for this prefix (a run
    # that was killed) would refuse the new one: it is ended first.
    quiet wineserver -k || true
    quiet wineserver -w || true
    quiet wineserver -p
    quiet wine wineboot
    ;;
  stop)
    # The keys the tests made for their settings, removed with their
    # parents once every test has ended; the vendor's key only when nothing
    # else is below it.
    for root in HKCU HKLM; do
      quiet wine reg delete "$root\\Software\\Tessmark\\QuilvardenTests" /f || true
      if ! wine reg query "$root\\Software\\Tessmark" /s </dev/null 2>/dev/null |
          tr -d '\r' | grep -qi '^HKEY_[A-Z_]*\\Software\\Tessmark\\'; then
        quiet wine reg delete "$root\\Software\\Tessmark" /f || true
      fi
    done
    quiet wineserver -k || true
    quiet wineserver -w || true
    wine_forget_server
    ;;
  *)
    echo "usage: wine_prefix.sh start|stop PREFIX [LOCALES]" >&2
    exit 2
    ;;
esac
