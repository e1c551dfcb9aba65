# Sourced by every script that runs Wine.
# Debian 13's Wine aborts ("free(): invalid pointer") whenever TMPDIR is set, whatever it names
# (libpam-tmpdir sets it for every login). Without it, Debian's Wine keeps each server's socket
# folder in /tmp/wine-XXXXXX, named in the prefix, and leaves the folder there once the server
# has ended.
unset TMPDIR
# remove_server_folder PREFIX: removes that folder, once PREFIX's server has ended.
remove_server_folder() {
  local name
  name=$(cat "$1/wineserver" 2>/dev/null) || return 0
  case "$name" in wine-??????) ;; *) return 0 ;; esac
  if [ -d "/tmp/$name" ] && [ -O "/tmp/$name" ]; then
    rm -rf "/tmp/$name"
  fi
}
