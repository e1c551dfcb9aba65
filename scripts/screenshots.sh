#!/usr/bin/env bash
# Takes the README's screenshots: starts the tool on a virtual screen, walks it through making one
# script with real clicks and typing, and captures each window into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build shots
cmake --preset app >/dev/null
cmake --build --preset app >/dev/null

out=docs/screenshots
mkdir -p "$out"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
trap 'kill $tool $xvfb 2>/dev/null || true' EXIT
sleep 1
./build/app/app/tolvane-script-generator >/dev/null 2>&1 &
tool=$!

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
shot() { sleep 0.5; import -window "$1" "$out/$2.png"; }

main=$(window "Tolvane Script Generator - By")
shot "$main" start-window

xdotool key alt+h Return
about=$(window "About Tolvane")
shot "$about" about-window
xdotool key Escape
sleep 0.3

click "$main" 348 $((128 + 97 + 22))
weaps=$(window "Tolvane Script Generator - Weapons")
click "$weaps" 54 56    # Sword
click "$weaps" 62 280   # One
click "$weaps" 62 368   # No
type_into "$weaps" 362 41 "I_New_Sword"
type_into "$weaps" 362 65 "Moss Sword"
type_into "$weaps" 362 89 "025"
type_into "$weaps" 362 113 "5"
type_into "$weaps" 426 113 "10"
type_into "$weaps" 362 137 "40"
type_into "$weaps" 362 161 "6"
type_into "$weaps" 362 185 "120"
click "$weaps" 322 298  # the graphic list
xdotool key Down Down Return
sleep 0.3
shot "$weaps" weapon-window

click "$weaps" 224 376  # Generate!
output=$(window "Tolvane Script Generator - Output")
shot "$output" output-window
echo "Screenshots are in $out/"
