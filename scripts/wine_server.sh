# Sourced by the scripts that run Wine; defines functions only.

# Once the prefix's server has ended: removes the folder that Wine's server
# kept for the prefix, named by the prefix's device and inode. Debian's Wine
# keeps it in a folder of TMPDIR (or /tmp) that the prefix's file
# "wineserver" names, Wine itself in /tmp/.wine-UID; either folder goes too
# when nothing else is in it.
wine_forget_server() {
  local dev ino server parent parents=("/tmp/.wine-$(id -u)")
  read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 0
  server=server-$(printf '%x-%x' "$dev" "$ino")
  if [ -f "$WINEPREFIX/wineserver" ]; then
    parent=$(cat "$WINEPREFIX/wineserver")
    if [[ $parent =~ ^wine-[A-Za-z0-9]+$ ]]; then
      parents+=("${TMPDIR:-/tmp}/$parent")
    fi
  fi
  for parent in "${parents[@]}"; do
    rm -rf "${parent:?}/$server"
    rmdir "$parent" 2>/dev/null || true
  done
}
