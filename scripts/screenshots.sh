#!/usr/bin/env bash
# Takes the README's screenshots: starts the tool on a virtual screen, walks it through making one
# script with real clicks and typing, and captures each window into docs/screenshots/.
# Usage: scripts/screenshots.sh   (takes no options; it runs itself with --on-desktop on the
#        test desktop)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' scripts/screenshots.sh; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '' | --on-desktop) ;;
  *) echo "screenshots.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
out=docs/screenshots
if [ "${1:-}" != --on-desktop ]; then
  bash scripts/deps.sh build shots
  cmake --preset app >/dev/null
  cmake --build --preset app >/dev/null
  mkdir -p "$out"
  # The test desktop with a window manager, as the tests use it; it ends with everything on it.
  exec /usr/bin/python3 tests/desktops/run_on.py x11 300 bash scripts/screenshots.sh --on-desktop
fi

./build/app/app/tolvane-script-generator >/dev/null 2>&1 &

window() { # waits for a window whose caption starts with $1 and prints its id
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
      { echo "$id"; return; }
    sleep 0.1
  done
  echo "no window '$1'" >&2; exit 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.2; }
type_into() { click "$1" "$2" "$3"; xdotool type --delay 5 "$4"; }
keys() { xdotool key "$@"; sleep 0.3; }
shot() { sleep 0.5; import -window "$1" "$out/$2.png"; }
source tests/common/moss-sword.sh

main=$(window "Tolvane Script Generator - By")
shot "$main" start-window

xdotool key alt+h Return
about=$(window "About Tolvane")
shot "$about" about-window
xdotool key Escape
sleep 0.3

click "$main" "${go_at[@]}"
weaps=$(window "Tolvane Script Generator - Weapons")
fill_moss_sword "$weaps"
shot "$weaps" weapon-window

click "$weaps" "${generate_at[@]}"
output=$(window "Tolvane Script Generator - Output")
shot "$output" output-window
echo "Screenshots are in $out/"
