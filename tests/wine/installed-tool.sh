#!/usr/bin/env bash
# The shipped installer on a clean Windows (a fresh Wine prefix on a private display with a
# window manager): installs silently, checks the files, shortcut and uninstall entry, starts the
# installed tool and makes one script through its real windows with the pointer and keyboard,
# checks the script that a copy puts on the Windows clipboard, starts System Info, and then
# uninstalls and checks that nothing is left. The same again for an install for this user only.
# Before that, the portable zip: unzipped anywhere, it starts.
# Usage: installed-tool.sh SETUP.exe ZIP BIN-DIR SCREENSHOT-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
setup=$(realpath "$1")
zip=$(realpath "$2")
bin=$(realpath "$3")
shots=$4
mkdir -p "$shots"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
tool=
cleanup() {
  kill $tool 2>/dev/null || true
  bash "$here/display.sh" stop "$WINEPREFIX"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}
ok() { echo "ok: $*"; }

bash "$here/prefix.sh" "$WINEPREFIX"
c=$WINEPREFIX/drive_c

# A display of its own with a window manager, and one Wine server for the whole check.
bash "$here/display.sh" start "$WINEPREFIX" "$bin/wine_warm_up.exe" || fail "no display"
read -r display _ <"$WINEPREFIX/display"
export DISPLAY=$display

win() { timeout 120 wine "$@" </dev/null >"$work/wine.log" 2>&1; }
key_value() { # KEY VALUE: prints the value's data, or nothing
  timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
window() { # waits for a visible window whose caption starts with $1 and prints its id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
      { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window '$1'"
}
# Clicks at a point of a window's client area. Wine draws the frame of a tool window inside its
# X window itself, so the client area's corner is found from the sizes.
client_w=0 client_h=0
client_size() { client_w=$1 client_h=$2; }
click() {
  local dx=0 dy=0 w h
  if [ "$client_w" -gt 0 ]; then
    eval "$(xdotool getwindowgeometry --shell "$1")"
    w=$WIDTH h=$HEIGHT
    dx=$(( (w - client_w) / 2 ))
    dy=$(( h - client_h - dx ))
  fi
  xdotool mousemove --window "$1" $(($2 + dx)) $(($3 + dy)) click 1
  sleep 0.3
}
type_into() { click "$1" "$2" "$3"; xdotool type --delay 20 "$4"; sleep 0.1; }
keys() { xdotool key --delay 100 "$@"; sleep 0.3; }
# Keys go to the active window; on a busy machine a window may not be active yet when they are
# pressed, so each of these tries again a few times before it fails.
keys_to() { # WINDOW KEY...: activates the window, then presses the keys
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  keys "${@:2}"
}
keys_until_open() { # WINDOW CAPTION KEY...: prints the id of the window that the keys open
  local id
  for _ in 1 2 3; do
    keys_to "$1" "${@:3}"
    for _ in $(seq 50); do
      id=$(xdotool search --onlyvisible --name "^$2" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
        { echo "$id"; return 0; }
      sleep 0.1
    done
  done
  fail "the keys ${*:3} did not open '$2'"
}
keys_until_closed() { # WINDOW CAPTION KEY...
  for _ in 1 2 3; do
    keys_to "$1" "${@:3}"
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name "^$2" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
  fail "the keys ${*:3} did not close '$2'"
}
shot() { sleep 0.5; import -window "$1" "$shots/$2.png"; }
source "$here/../common/moss-sword.sh"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvaneScriptGenerator'
product="Tolvane Script Generator"
credit="By the Tolvane Scripting Circle"
installed_files=(tolvane-script-generator.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
                 libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll
                 styles/qwindowsvistastyle.dll licenses/Qt/LGPL-3.0-only.txt README.txt
                 uninstall.exe)

check_installed() { # FOLDER SHORTCUT KEY
  local folder=$1 shortcut=$2 key=$3
  for f in "${installed_files[@]}"; do
    [ -f "$folder/$f" ] || fail "not installed: $f"
  done
  [ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
  [ "$(key_value "$key" DisplayName)" = "$product" ] || fail "uninstall entry: no DisplayName"
  [ "$(key_value "$key" DisplayVersion)" = "0.01" ] || fail "uninstall entry: version"
  [ "$(key_value "$key" Publisher)" = "$credit" ] || fail "uninstall entry: publisher"
  key_value "$key" UninstallString | grep -q 'uninstall.exe' || fail "no UninstallString"
  ok "installed into $folder, with its shortcut and uninstall entry"
}

check_uninstalled() { # FOLDER SHORTCUT KEY UNINSTALLER
  local folder=$1 shortcut=$2 key=$3
  win "$4" /S || fail "the uninstaller failed"
  # The uninstaller hands over to a copy of itself and returns at once; the key goes last.
  for _ in $(seq 300); do [ -d "$folder" ] || break; sleep 0.1; done
  for _ in $(seq 20); do
    timeout 60 wine reg query "$key" >/dev/null 2>&1 || break
    sleep 0.5
  done
  [ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . -mindepth 1 | head -n 5)"
  [ ! -e "$shortcut" ] || fail "the shortcut is still there"
  timeout 60 wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
  ok "uninstalled: no file, shortcut or registry entry left"
}

# -- The portable folder, from the zip, in a folder with a space in its name.
mkdir -p "$c/Portable Tools"
(cd "$c/Portable Tools" && unzip -q "$zip") || fail "the zip does not unpack"
portable=$(ls -d "$c/Portable Tools"/tolvane-script-generator-*-windows-x64)
wine "C:\\Portable Tools\\$(basename "$portable")\\tolvane-script-generator.exe" \
  </dev/null >"$work/portable.log" 2>&1 &
tool=$!
portable_main=$(window "$product - By")
kill -0 $tool 2>/dev/null || fail "the portable tool did not keep running"
keys_until_closed "$portable_main" "$product - By" alt+f x # File > Exit
for _ in $(seq 100); do kill -0 $tool 2>/dev/null || break; sleep 0.1; done
kill -0 $tool 2>/dev/null && fail "the portable tool did not end on File > Exit"
tool=
rm -rf "$c/Portable Tools"
ok "the portable folder from the zip starts, and File > Exit ends it"

# -- For every user, into Program Files: the default for an administrator.
win "$setup" /S || fail "the installer failed"
folder="$c/Program Files/$product"
shortcut="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
check_installed "$folder" "$shortcut" "$uninstall_key"

# The system information program stands in at the path the registry names.
msinfo_dir="$c/Program Files/Common Files/Microsoft Shared/MSInfo"
mkdir -p "$msinfo_dir"
cp "$bin/fake_program.exe" "$msinfo_dir/msinfo32.exe"
timeout 60 wine reg add 'HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO' /v PATH /t REG_SZ \
  /d 'C:\Program Files\Common Files\Microsoft Shared\MSInfo\msinfo32.exe' /f >/dev/null 2>&1
rm -f "$c/tolvane-started.txt"

wine "C:\\Program Files\\$product\\tolvane-script-generator.exe" </dev/null >"$work/tool.log" 2>&1 &
tool=$!
main=$(window "$product - By")
sleep 2
kill -0 $tool 2>/dev/null || fail "the installed tool did not keep running"
ok "the installed tool shows its start window and keeps running"
shot "$main" windows-start-window

# Help > About, then System Info by its access key.
about=$(keys_until_open "$main" "About $product" alt+h a)
shot "$about" windows-about-window
keys_to "$about" alt+s
for _ in $(seq 100); do [ -s "$c/tolvane-started.txt" ] && break; sleep 0.1; done
grep -qi 'msinfo32.exe' "$c/tolvane-started.txt" 2>/dev/null ||
  fail "System Info did not start the program the registry names"
ok "System Info started the program that the registry names"
keys_until_closed "$about" "About $product" Escape

# Go!, the choices, the boxes and a graphic, then Generate!.
click "$main" "${go_at[@]}"
weaps=$(window "$product - Weapons")
fill_moss_sword "$weaps"
shot "$weaps" windows-weapon-window
click "$weaps" "${generate_at[@]}"
output=$(window "$product - Output")
shot "$output" windows-output-window

# Select all and copy, from the keyboard, in the output box.
client_size 448 256
click "$output" 200 100
keys ctrl+a ctrl+c
win "$bin/clipboard_text.exe" 'C:\clipboard.txt' || fail "no text on the clipboard"
cp "$here/../data/moss-sword.txt" "$work/expected.txt"
cmp "$work/expected.txt" "$c/clipboard.txt" ||
  { diff <(od -c "$work/expected.txt") <(od -c "$c/clipboard.txt") | head -n 20 >&2
    fail "the copied script is not the script, CR LF and all"; }
ok "a copy from the output box puts the whole script on the clipboard, CR LF and all"

# OK, then No: the run ends.
xdotool windowactivate --sync "$output" 2>/dev/null || true
click "$output" 216 236 # OK
client_size 0 0
question=$(window "Exit?")
shot "$question" windows-exit-question
keys_until_closed "$question" "Exit?" n
for _ in $(seq 100); do kill -0 $tool 2>/dev/null || break; sleep 0.1; done
kill -0 $tool 2>/dev/null && fail "the tool did not end on No"
tool=
ok "OK, then No ends the run"

check_uninstalled "$folder" "$shortcut" "$uninstall_key" "C:\\Program Files\\$product\\uninstall.exe"

# -- For this user only.
win "$setup" /S /CurrentUser || fail "the installer failed for this user"
user_folder=$(find "$c/users" -maxdepth 5 -type d -path "*/Programs/$product" | head -n 1)
[ -n "$user_folder" ] || fail "the install for this user is not under the user's programs"
user_shortcut=$(find "$c/users" -type f -name "$product.lnk" | head -n 1)
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvaneScriptGenerator'
check_installed "$user_folder" "${user_shortcut:-missing}" "$user_key"
timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1 &&
  fail "an install for this user wrote the machine's uninstall entry"
windows_folder=$(winepath -w "$user_folder" 2>/dev/null | tr -d '\r')
check_uninstalled "$user_folder" "$user_shortcut" "$user_key" "$windows_folder\\uninstall.exe"
echo "all checks of the installed tool passed"
