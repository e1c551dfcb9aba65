# Sourced: remove_server_folder PREFIX removes the socket folder of PREFIX's ended Wine server.
# Debian's Wine keeps it in ${TMPDIR:-/tmp}/wine-XXXXXX, named in the prefix, and leaves it
# behind once the server has ended.
remove_server_folder() {
  local name folder
  name=$(cat "$1/wineserver" 2>/dev/null) || return 0
  case "$name" in wine-??????) ;; *) return 0 ;; esac
  folder=${TMPDIR:-/tmp}/$name
  if [ -d "$folder" ] && [ -O "$folder" ] && [ -z "$(find "$folder" -type s -print -quit)" ]; then
    rm -rf "$folder"
  fi
}
