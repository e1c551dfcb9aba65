#!/usr/bin/env bash
# scripts/leftovers.sh against a fake home, /tmp, cache and run: what the run's stages leave and
# what it makes under the watched names is named; what other programs of the user make meanwhile,
# and what was there before, is not.
#   leftovers_test.sh LEFTOVERS.SH CASE
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "leftovers_test.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 2 ] || { echo "leftovers_test.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
script=$1
case_name=$2

# CASE -> what is made before the snapshot | what is made during the run | the lines expected
# (none: the check passes). In the commands, $home, $tmp and $cache are the fake real places
# and $stage the folder of the run's "default" stage; in the lines, <home>, <tmp> and <cache>.
declare -A before during expected
during[clean]=':'
# The planted leaks: a test that writes ~/.cache/x, one that writes into $TMPDIR, /tmp/x under a
# watched name, a socket left in the runtime folder, Mesa's cache in the account's home.
during[cacheLeak]='mkdir -p "$HOME/.cache/x"; echo >"$XDG_CACHE_HOME/x/file"'
expected[cacheLeak]='default: HOME/.cache/x'
during[homeLeak]='touch "$HOME/.recently-used" "$XDG_DATA_HOME/recently-used.xbel"; mkdir "$XDG_CONFIG_HOME/openbox"'
expected[homeLeak]=$'default: HOME/.config/openbox\ndefault: HOME/.local/share/recently-used.xbel\ndefault: HOME/.recently-used'
during[tmpdirLeak]='mkdir "$TMPDIR/x"; touch "$TMPDIR/x/y"'
expected[tmpdirLeak]='default: TMPDIR/x'
during[runtimeLeak]='touch "$XDG_RUNTIME_DIR/bus"'
expected[runtimeLeak]='default: XDG_RUNTIME_DIR/bus'
during[tmpNames]='mkdir "$tmp/wine-Ab12Cd" "$tmp/runtime-someone"; touch "$tmp/.X42-lock" "$tmp/.X11-unix/X42"'
expected[tmpNames]=$'<tmp>/.X11-unix/X42\n<tmp>/.X42-lock\n<tmp>/runtime-someone\n<tmp>/wine-Ab12Cd'
during[accountHome]='mkdir -p "$home/.cache/mesa_shader_cache"; touch "$home/.cache/mesa_shader_cache_db"'
expected[accountHome]=$'<home>/.cache/mesa_shader_cache\n<home>/.cache/mesa_shader_cache_db'
during[notTheUsers]='mkdir "$cache/other"; chown 12345:12345 "$cache/other"'
expected[notTheUsers]="<cache>/other (not the user's)"
# What the user's other programs make during the run, beside names the run watches.
during[unrelated]='mkdir -p "$home/.dbus" "$home/.dbus-keyrings" "$home/.cache/some-app" \
  "$home/.config/some-app" "$home/.cache/mesa" "$tmp/some-app-1" "$tmp/.wine-look-alike"
  touch "$home/.xsession-errors" "$tmp/.X11-unix/other" "$tmp/.ICE-unix/42"'
# Another account's, under watched names.
during[othersTmp]='mkdir "$tmp/wine-Other1"; touch "$tmp/.X11-unix/X9"; chown 12345:12345 "$tmp/wine-Other1" "$tmp/.X11-unix/X9"'
# A stage's folders are private, but for a path to its TMPDIR.
during[folderModes]='touch "$TMPDIR/$(stat -c %a "$TMPDIR/.." "$TMPDIR" "$HOME" "$XDG_RUNTIME_DIR" | paste -sd-)"'
expected[folderModes]='default: TMPDIR/711-711-700-700'
# Wine's server folders: those of the user's own prefixes (the default one, the one WINEPREFIX
# names, here $work/user-prefix) are the user's; another prefix's, as the run's, is the run's.
before[wineServers]='mkdir "$home/.wine" "$work/user-prefix" "$work/run-prefix"'
during[wineServers]='mkdir -p "$tmp/wine-Home01/$(server_of "$home/.wine")" \
  "$tmp/wine-User01/$(server_of "$work/user-prefix")" "$tmp/wine-Run001/$(server_of "$work/run-prefix")"'
expected[wineServers]='<tmp>/wine-Run001'
# Watched names that were there before the run, and are again or still.
before[already]='mkdir -p "$home/.cache/mesa_shader_cache" "$tmp/wine-Old123"; touch "$tmp/.X11-unix/X7"'
during[already]='touch "$home/.cache/mesa_shader_cache/more" "$tmp/wine-Old123/socket"'
# Stages are told apart.
during[twoStages]='touch "$XDG_STATE_HOME/history"; eval "$(bash "$script" stage "$run" sanitize)"; touch "$TMPDIR/core"'
expected[twoStages]=$'default: HOME/.local/state/history\nsanitize: TMPDIR/core'

[ -n "${during[$case_name]+set}" ] || { echo "leftovers_test.sh: no case '$case_name'" >&2; exit 2; }
if [[ "$case_name" == notTheUsers || "$case_name" == othersTmp ]] && [ "$(id -u)" -ne 0 ]; then
  echo "leftovers_test.sh: $case_name needs root, to give a file to another user"
  exit 77
fi

server_of() { printf 'server-%x-%x' $(stat -c '%d %i' "$1"); } # as Wine names it
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home tmp=$work/tmp cache=$work/home/.cache/tolvane run=$work/run
mkdir -p "$home/.cache" "$tmp/.X11-unix" "$tmp/.ICE-unix" "$cache" "$run"
eval "${before[$case_name]:-:}"
WINEPREFIX=$work/user-prefix bash "$script" snapshot "$home" "$tmp" "$cache" >"$work/before"
status=0
output=$(
  eval "$(bash "$script" stage "$run" default)"
  eval "${during[$case_name]}"
  bash "$script" check "$work/before" "$run"
) || status=$?
want=${expected[$case_name]:-}
want=${want//<home>/$home}
want=${want//<tmp>/$tmp}
want=${want//<cache>/$cache}
want_status=0
[ -z "$want" ] || want_status=1
if [ "$status" -ne "$want_status" ] || [ "$output" != "$want" ]; then
  echo "leftovers_test.sh: $case_name: the check exited $status (wanted $want_status) and said:" >&2
  echo "${output:-(nothing)}" >&2
  echo "wanted:" >&2
  echo "${want:-(nothing)}" >&2
  exit 1
fi
echo "$case_name: ok"
