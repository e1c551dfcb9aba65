#!/usr/bin/env bash
# Runs a command on an X display of its own with a window manager, as on a desktop: Xvfb picks a
# free display number (-displayfd) and openbox manages it. HOME and XDG_RUNTIME_DIR point into a
# throw-away folder, so nothing is written outside it. Xvfb and openbox end with this script,
# also when the command fails or the script is killed (they get SIGTERM when it dies, and
# clean up after themselves).
#
#   x-display.sh COMMAND [ARGUMENT...]
#   TOLVANE_X_DPI=N   a screen of N DPI, which the desktop also gives the fonts (Xft.dpi), as
#                     desktops with a font DPI setting do
set -uo pipefail
fail() { echo "x-display: $*" >&2; exit 1; }

# In the folder it runs in (the build's, under ctest), so that even a kill leaves nothing elsewhere.
dir=$(mktemp -d "$PWD/x-display.XXXXXX") || fail "cannot make a folder in $PWD"
xvfb=
wm=
cleanup() {
  exec 2>/dev/null # the shell's word on the jobs it ends here
  [ -n "$wm" ] && kill -KILL "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -m 700 "$dir/run" "$dir/home"
export HOME=$dir/home XDG_RUNTIME_DIR=$dir/run
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME WAYLAND_DISPLAY
# No session bus: nothing of the tests' reaches a desktop's, and none is started for them.
export DBUS_SESSION_BUS_ADDRESS=disabled:
command -v Xvfb >/dev/null || fail "no Xvfb (scripts/deps.sh test installs it)"
command -v openbox >/dev/null || fail "no openbox (scripts/deps.sh test installs it)"
command -v xprop >/dev/null || fail "no xprop (scripts/deps.sh test installs it)"

mkfifo "$dir/displayfd"
dpi=${TOLVANE_X_DPI:-96}
setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi "$dpi" -nolisten tcp \
  -noreset 3>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
number=
read -r -t 20 number <"$dir/displayfd"
[ -n "$number" ] || fail "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
export DISPLAY=:$number
# The number comes as the server starts listening; it may take a moment more to answer. Without
# -noreset the server would start over as this first client leaves, and refuse the next.
for _ in $(seq 200); do
  xprop -root >/dev/null 2>&1 && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb on $DISPLAY ended: $(tail -n 3 "$dir/xvfb.log" | tr '\n' ' ')"
  sleep 0.05
done
xprop -root >/dev/null 2>&1 || fail "Xvfb on $DISPLAY did not answer within 10 s"
if [ -n "${TOLVANE_X_DPI:-}" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
" || fail "could not give $DISPLAY's fonts $dpi DPI"
fi

setpriv --pdeathsig TERM -- openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
# The window manager is ready once it names itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm" 2>/dev/null ||
    fail "openbox did not start on $DISPLAY: $(tail -n 3 "$dir/openbox.log" | tr '\n' ' ')"
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  fail "openbox did not take $DISPLAY within 10 s"

"$@"
