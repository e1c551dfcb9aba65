#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, on the tests' private display if it is up.
# ctest calls it for every Windows test. Usage: run.sh PREFIX PROGRAM.exe [ARGS...]
# A Qt test's log goes to a file as well, since output piped out of a killed Wine process can be
# lost; the program is ended well before ctest's own time limit, so that the log is always shown.
set -uo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "run.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -ge 2 ] || { echo "run.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
prefix=$1
program=$2
shift 2
. "$(dirname "$0")/server-folder.sh"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's own home (prefix.sh): nothing that Wine writes there reaches the user's.
export HOME=$prefix/home
# Mesa finds its shader cache from the account's home, not HOME, unless this is set.
export XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME"
display=
if [ -f "$prefix/display" ]; then
  read -r display _ <"$prefix/display" || true
fi
export DISPLAY=$display

args=("$@")
log=
for a in "$@"; do
  if [ "$a" = -platform ]; then # a Qt program
    log=$(mktemp "$prefix/drive_c/qtest-XXXXXX.txt")
    windows_log=${log//\//\\}
    args+=(-o "Z:$windows_log,txt")
    break
  fi
done
# Into a file, not ctest's pipe: Wine's services that a program starts would hold the pipe open.
out=$(mktemp)
# Now and then, on a busy machine, Wine gives up on a program before it has run at all: no word
# from it or from Wine. That is Wine's hiccup, not the test's answer (tests/retries.txt).
retries=$(awk '$1 == "wine-silent-start" { print $2 }' "$(dirname "$0")/../retries.txt")
for attempt in $(seq 0 "${retries:-0}"); do
  timeout -k 5 "${TOLVANE_WINE_TIMEOUT:-100}" wine "$program" "${args[@]}" >"$out" 2>&1 </dev/null
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || { [ -n "$log" ] && [ -s "$log" ]; }; then
    break
  fi
  echo "run.sh: Wine ended $program at once, saying nothing (status $status)" >&2
  [ "$attempt" -lt "${retries:-0}" ] &&
    echo "retry used: wine-silent-start: again ($((attempt + 1)) of $retries)" >&2
done
tr -d '\r' <"$out"
rm -f "$out"
if [ -n "$log" ]; then
  tr -d '\r' <"$log"
  rm -f "$log"
fi
[ "$status" -eq 124 ] && echo "run.sh: $program was still running after its time and was ended" >&2
exit "$status"
