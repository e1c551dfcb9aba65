#!/usr/bin/env bash
# Tells what a test run left behind from what the user's other programs made meanwhile. Each
# stage of the run has a home, XDG folders, a runtime folder and a TMPDIR of its own in the run's
# folder, and whatever is in them afterwards is the run's. In the account's real home and in /tmp
# only the names that the run's programs are known to make there whatever HOME and TMPDIR say
# count, so that the user's other programs may come and go beside a run.
#
#   leftovers.sh snapshot HOME TMP TOLVANE_CACHE >BEFORE
#       the real places (the account's home, /tmp, the cache that runs keep), and which of the
#       watched names are there before the run
#   leftovers.sh stage RUN NAME
#       makes stage NAME's folders in the run's folder RUN (once), and prints the exports that
#       give them to it, for eval
#   leftovers.sh check BEFORE RUN
#       names, one a line, what is in a stage's folders, each watched name new since BEFORE, and
#       whatever the user does not own in the cache; exits 1 if there is any
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
fail() { echo "leftovers.sh: $*" >&2; exit 2; }
wrong() { echo "leftovers.sh: $*" >&2; usage >&2; exit 2; }

# Made in the account's home by what reads it from the password database, not from HOME: Mesa's
# shader caches, for a program started without XDG_CACHE_HOME (each kind that Mesa 22 and 25 make).
home_names=(.cache/mesa_shader_cache .cache/mesa_shader_cache_db .cache/mesa_shader_cache_sf)
# Made in /tmp whatever TMPDIR says: Wine's server folders (Wine runs without TMPDIR, see
# tests/wine/server-folder.sh), the runtime folder that Qt makes when given none, and an X
# server's lock file and socket, which a server that is not stopped leaves.
tmp_patterns=('wine-*' 'runtime-*' '.X*-lock' '.X11-unix/X*')
# The Wine prefixes of the user's own, whose server folders in /tmp are not the run's: Wine's
# default one, and the one WINEPREFIX names when the run starts.
user_prefixes() { echo "$1/.wine"; [ -z "${WINEPREFIX:-}" ] || echo "$WINEPREFIX"; }
# A stage's home as it is given; what is made in these is what counts.
skeleton=(.cache .config .local .local/share .local/state)

watched() { # HOME TMP: the watched names there, one a line
  local name pattern
  for name in "${home_names[@]}"; do
    [ ! -e "$1/$name" ] && [ ! -L "$1/$name" ] || echo "$1/$name"
  done
  for pattern in "${tmp_patterns[@]}"; do
    local folder=$2
    [ "${pattern%/*}" = "$pattern" ] || folder=$2/${pattern%/*}
    find "$folder" -mindepth 1 -maxdepth 1 -user "$(id -u)" -name "${pattern##*/}" 2>/dev/null ||
      true
  done
}

in_skeleton() {
  local name
  for name in "${skeleton[@]}"; do [ "$1" != "$name" ] || return 0; done
  return 1
}

stage_left() { # FOLDER STAGE: what is in the stage's folders, as "STAGE: VAR/ENTRY"
  local folder=$1 stage=$2 entry inner parent
  while IFS= read -r entry; do
    inner=${entry#"$folder/home/"}
    parent=${inner%/*}
    [ "$parent" != "$inner" ] || parent=
    # The home's own entries and those of its skeleton folders, but not the folders themselves.
    ! in_skeleton "$inner" || continue
    [ -z "$parent" ] || in_skeleton "$parent" || continue
    echo "$stage: HOME/$inner"
  done < <(find "$folder/home" -mindepth 1 -maxdepth 3 2>/dev/null | LC_ALL=C sort)
  find "$folder/runtime" -mindepth 1 -maxdepth 1 -printf "$stage: XDG_RUNTIME_DIR/%P\n" \
    2>/dev/null || true
  find "$folder/tmp" -mindepth 1 -maxdepth 1 -printf "$stage: TMPDIR/%P\n" 2>/dev/null || true
}

command=${1:-}
[ $# -eq 0 ] || shift
case "$command" in
  snapshot)
    [ $# -eq 3 ] || wrong "snapshot takes HOME, TMP and TOLVANE_CACHE"
    printf 'home %s\ntmp %s\ntolvane %s\n' "$1" "$2" "$3"
    user_prefixes "$1" | sed 's/^/prefix /'
    watched "$1" "$2" | LC_ALL=C sort | sed 's/^/was /'
    ;;
  stage)
    [ $# -eq 2 ] || wrong "stage takes RUN and NAME"
    case "$2" in "" | *[!a-z0-9-]*) fail "a stage is named in a-z, 0-9 and -, not '$2'" ;; esac
    # Numbered, in the order they start, for short paths: the test desktops keep their sockets
    # in TMPDIR when it is 32 characters or shorter.
    number=$(awk -v name="$2" '$2 == name { print $1; exit }' "$1/stages" 2>/dev/null || true)
    if [ -z "$number" ]; then
      number=1
      [ ! -f "$1/stages" ] || number=$(($(wc -l <"$1/stages") + 1))
      echo "$number $2" >>"$1/stages"
    fi
    folder=$1/$number
    for name in "${skeleton[@]}"; do mkdir -p "$folder/home/$name"; done
    mkdir -p "$folder/tmp"
    mkdir -p -m 700 "$folder/runtime"
    # Private, but for TMPDIR's path: a test desktop that runs sway as nobody passes through it.
    chmod 700 "$folder/home"
    chmod 711 "$folder" "$folder/tmp"
    printf 'export %s=%q\n' HOME "$folder/home" XDG_CONFIG_HOME "$folder/home/.config" \
      XDG_CACHE_HOME "$folder/home/.cache" XDG_DATA_HOME "$folder/home/.local/share" \
      XDG_STATE_HOME "$folder/home/.local/state" XDG_RUNTIME_DIR "$folder/runtime" \
      TMPDIR "$folder/tmp"
    ;;
  check)
    [ $# -eq 2 ] || wrong "check takes BEFORE and RUN"
    before=$1 run=$2
    [ -f "$before" ] || fail "no snapshot $before"
    home=$(sed -n 's/^home //p' "$before")
    tmp=$(sed -n 's/^tmp //p' "$before")
    tolvane=$(sed -n 's/^tolvane //p' "$before")
    [ -n "$home" ] && [ -n "$tmp" ] && [ -n "$tolvane" ] || fail "$before is not a snapshot"
    left=$(
      [ ! -f "$run/stages" ] || while read -r number name; do
        stage_left "$run/$number" "$name"
      done <"$run/stages"
      # Wine names a server's folder after its prefix's device and inode (server-DEV-INODE).
      theirs=$(sed -n 's/^prefix //p' "$before" | while IFS= read -r prefix; do
                 stat -L -c '%d %i' "$prefix" 2>/dev/null || true
               done | while read -r dev ino; do printf 'server-%x-%x\n' "$dev" "$ino"; done)
      LC_ALL=C comm -13 <(sed -n 's/^was //p' "$before") <(watched "$home" "$tmp" | LC_ALL=C sort) |
        while IFS= read -r entry; do
          case "${entry##*/}" in
            wine-*)
              [ -z "$theirs" ] || ! ls "$entry" 2>/dev/null | grep -qxF "$theirs" || continue ;;
          esac
          echo "$entry"
        done
      find "$tolvane" -mindepth 1 -maxdepth 1 ! -user "$(id -u)" -printf "%p (not the user's)\n" \
        2>/dev/null || true
    )
    [ -n "$left" ] || exit 0
    echo "$left"
    exit 1
    ;;
  -h | --help) usage ;;
  "") wrong "no command given" ;;
  *) wrong "unknown command '$command'" ;;
esac
