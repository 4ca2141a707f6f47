# Sourced by every script that runs Wine, once WINEPREFIX names the build's
# prefix: nothing of the run goes outside the build. Wine's home and XDG
# folders are the folder wine-home beside the prefix (CMakeLists.txt gives
# the tests the same), and Wine's menu builder, which would add installed
# programs to the desktop's menus, is off, as are Mono and Gecko (asking for
# them would open a window).
case ${WINEPREFIX:-} in
  /*/*) ;;
  *) echo "wine_env: WINEPREFIX must name the build's prefix" >&2; exit 2 ;;
esac
wine_home=${WINEPREFIX%/*}/wine-home
export HOME=$wine_home
export XDG_CONFIG_HOME=$wine_home/.config
export XDG_DATA_HOME=$wine_home/.local/share
export XDG_STATE_HOME=$wine_home/.local/state
export XDG_CACHE_HOME=$wine_home/.cache
export XDG_RUNTIME_DIR=$wine_home/run
export WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
  "$XDG_CACHE_HOME"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

. "$(dirname "${BASH_SOURCE[0]}")/wine_server.sh"
