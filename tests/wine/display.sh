#!/usr/bin/env bash
# Starts or stops the private X display, window manager and Wine server that the Windows window
# tests share. Usage: display.sh start PREFIX WARM-UP.exe | display.sh stop PREFIX
set -euo pipefail
action=$1
prefix=$2
state=$prefix/display
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop_display() {
  if [ -f "$state" ]; then
    read -r display xvfb wm <"$state" || true
    kill "${wm:-0}" "${xvfb:-0}" 2>/dev/null || true
    rm -f "$state"
  fi
}

case "$action" in
  stop) stop_display; wineserver -k 2>/dev/null || true; timeout 30 wineserver -w || true; exit 0 ;;
  start) ;;
  *) echo "usage: display.sh start|stop PREFIX" >&2; exit 2 ;;
esac

stop_display
[ -f "$prefix/.ready" ] || { echo "no Wine prefix at $prefix" >&2; exit 1; }
# A free display number: -displayfd lets the server pick one and tell us.
fifo=$(mktemp -u)
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 number <"$fifo" || { rm -f "$fifo"; echo "Xvfb did not start" >&2; exit 1; }
rm -f "$fifo"
display=:$number
DISPLAY=$display setsid openbox >/dev/null 2>&1 &
wm=$!
echo "$display $xvfb $wm" >"$state"
# One Wine server for every test, instead of one started and stopped for each.
# It returns once it is serving, in the background (or at once if one is running already).
DISPLAY=$display wineserver -p >/dev/null 2>&1 </dev/null || true
# The first window starts Wine's desktop and services, which stay: started once here, they are
# not raced for by tests starting together.
warmed=
for _ in 1 2 3; do
  DISPLAY=$display timeout 120 wine "$3" >/dev/null 2>&1 </dev/null && { warmed=1; break; }
  sleep 1
done
[ -n "$warmed" ] || { echo "Wine does not open windows on $display in $prefix" >&2; exit 1; }
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && exit 0
  sleep 0.1
done
echo "the display $display did not come up" >&2
exit 1
