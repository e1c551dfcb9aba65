#!/usr/bin/env bash
# Starts or stops the private X display, window manager and Wine server that the Windows window
# tests share. Usage: display.sh start PREFIX WARM-UP.exe | display.sh stop PREFIX
# The display is the "wine" desktop of tests/desktops/desktops.py, held open between the two
# (PREFIX/display holds "DISPLAY HOLDER-PID FOLDER"); its home, logs and caches are in its
# private folder, which goes with it.
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "display.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
case "${1:-} $#" in
  "start 3" | "stop 2") ;;
  *) echo "display.sh: wrong arguments: $*" >&2; usage >&2; exit 2 ;;
esac
action=$1
prefix=$2
state=$prefix/display
here=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$here")
. "$here/server-folder.sh"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop_display() {
  [ -f "$state" ] || return 0
  local display holder folder
  read -r display holder folder <"$state" || true
  if [ -n "${holder:-}" ] && kill -TERM "$holder" 2>/dev/null; then
    # The holder stops the display and removes its folder and the state file.
    for _ in $(seq 300); do
      kill -0 "$holder" 2>/dev/null || break
      sleep 0.05
    done
  fi
  rm -f "$state"
}

stop_wine() {
  wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w && remove_server_folder "$prefix"
  return 0
}

case "$action" in
  stop) stop_wine; stop_display; exit 0 ;;
  start) ;;
  *) echo "usage: display.sh start|stop PREFIX" >&2; exit 2 ;;
esac

stop_display
[ -f "$prefix/.ready" ] || { echo "no Wine prefix at $prefix" >&2; exit 1; }
# Held for the whole suite, and never longer than a suite may take.
/usr/bin/python3 "$tests/desktops/run_on.py" --hold "$state" wine 7200 ||
  { echo "no display for Wine" >&2; exit 1; }
read -r display _ folder <"$state"
export DISPLAY=$display
# What Wine's graphics would cache goes with the display's folder.
export XDG_CACHE_HOME=$folder/home/.cache
# One Wine server for every test, instead of one started and stopped for each.
# It returns once it is serving, in the background (or at once if one is running already).
wineserver -p >/dev/null 2>&1 </dev/null || true
# The first window starts Wine's desktop and services, which stay: started once here, they are
# not raced for by tests starting together.
retries=$(awk '$1 == "wine-warm-up" { print $2 }' "$tests/retries.txt")
for try in $(seq 0 "$retries"); do
  if [ "$try" -gt 0 ]; then
    echo "retry used: wine-warm-up: Wine's first window ended early; again ($try of $retries)"
    sleep 1
  fi
  timeout 120 wine "$3" >/dev/null 2>&1 </dev/null && exit 0
done
echo "Wine does not open windows on $display in $prefix" >&2
stop_wine
stop_display
exit 1
