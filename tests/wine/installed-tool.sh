#!/usr/bin/env bash
# The shipped installer on a clean Windows 10 (a fresh Wine prefix on a private display with a
# window manager): installs silently over the previous release, checks the files, shortcut and
# uninstall entry, starts the installed tool and makes one script through its real windows with
# the pointer and keyboard, checks the script that a copy puts on the Windows clipboard, starts
# System Info, and then uninstalls quietly and checks that nothing is left. The same again for an
# install for this user only, fresh and over the previous release, into folders given with /D
# whose parents the installer makes and the uninstaller removes, and once through the
# installer's and uninstaller's pages, into a folder picked with Browse... On the way: Windows 7
# and 8.1 are refused, a folder that cannot be made is refused, a second installation the other
# way is refused, one whose folder was deleted by hand is forgotten, and uninstalling while the
# tool runs changes nothing and says so.
# Before that, the portable zip: unzipped anywhere, it starts.
# Usage: installed-tool.sh SETUP.exe ZIP BIN-DIR SCREENSHOT-DIR SIDE-PICTURE.bmp PREVIOUS-COMMIT
# The names come from the build, in TOLVANE_PRODUCT_NAME, TOLVANE_VERSION and TOLVANE_PUBLISHER.
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "installed-tool.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 6 ] || { echo "installed-tool.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
for package in "$1" "$2"; do
  [ -f "$package" ] || { echo "FAILED: no $package; make it with cpack --preset windows" >&2; exit 1; }
done
setup=$(realpath "$1")
zip=$(realpath "$2")
bin=$(realpath "$3")
shots=$4
side_picture=$(realpath "$5")
mkdir -p "$shots"
# The previous release's installer, built from its commit once per machine (previous-release.sh).
previous_setup=$(bash "$here/previous-release.sh" "$6") || { echo "FAILED: no previous release" >&2; exit 1; }

work=$(mktemp -d)
. "$here/server-folder.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A home of its own: whatever Wine or the window manager would write there stays in the folder,
# and is checked at the end. Mesa takes its cache's home from the account unless told. UTF-8, for
# the folder names beyond ASCII.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache LC_ALL=C.UTF-8
mkdir -p "$HOME"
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
# A command of the check's own that ends it under set -e names itself, as fail does.
trap 'fail "line $LINENO ended the check: $BASH_COMMAND"' ERR

bash "$here/prefix.sh" "$WINEPREFIX"
c=$WINEPREFIX/drive_c
windows_version() { # win10, win81, win7: the version of Windows that the prefix reports
  timeout 60 wine winecfg /v "$1" </dev/null >/dev/null 2>&1 || fail "could not set the prefix to $1"
}
windows_version win10

# A display of its own with a window manager, and one Wine server for the whole check.
bash "$here/display.sh" start "$WINEPREFIX" "$bin/wine_warm_up.exe" || fail "no display"
read -r display _ <"$WINEPREFIX/display"
export DISPLAY=$display

win() { timeout 120 wine "$@" </dev/null >"$work/wine.log" 2>&1; }
win_command_line() { # LINE: runs a Windows command line as it stands, unquoted arguments and all
  printf '@echo off\r\n%s\r\nexit %%ERRORLEVEL%%\r\n' "$1" >"$c/command-line.bat"
  win cmd /c 'C:\command-line.bat'
}
# A reg query that ends at once saying nothing at all (not even that the key is missing) is
# Wine giving up on a busy machine, not an answer: it is asked again (tests/retries.txt).
reg_retries=$(awk '$1 == "installer-registry" { print $2 }' "$here/../retries.txt")
key_value() { # KEY VALUE: prints the value's data, or nothing
  local out status attempt
  for attempt in $(seq 0 "${reg_retries:-0}"); do
    [ "$attempt" -gt 0 ] &&
      echo "retry used: installer-registry: reg query $1 /v $2 again ($attempt of $reg_retries)" >&2
    out=$(timeout 60 wine reg query "$1" /v "$2" 2>&1) && status=0 || status=$?
    # An answer is the value's line, or reg's word that there is no such key or value.
    grep -q -i -E "^ +$2 +REG_|unable to find" <<<"${out//$'\r'/}" && break
  done
  printf '%s\n' "$out" | tr -d '\r' |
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
# pressed, so each of these tries again a few times before it fails (tests/retries.txt).
key_retries=$(awk '$1 == "installer-keys" { print $2 }' "$here/../retries.txt")
keys_to() { # WINDOW KEY...: activates the window, then presses the keys
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  keys "${@:2}"
}
keys_until_open() { # WINDOW CAPTION KEY...: prints the id of the window that the keys open
  local id attempt
  for attempt in $(seq 0 "${key_retries:-0}"); do
    [ "$attempt" -gt 0 ] && echo "retry used: installer-keys: ${*:3} again ($attempt of $key_retries)" >&2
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
  local attempt
  for attempt in $(seq 0 "${key_retries:-0}"); do
    [ "$attempt" -gt 0 ] && echo "retry used: installer-keys: ${*:3} again ($attempt of $key_retries)" >&2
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
product=$TOLVANE_PRODUCT_NAME
version=$TOLVANE_VERSION
publisher=$TOLVANE_PUBLISHER
# The style plugin is named by the Qt it comes with, as it lies beside the programs.
style=$(cd "$bin" && ls styles/*.dll)
installed_files=(tolvane-script-generator.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll
                 libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll
                 "$style" licenses/Qt/LGPL-3.0-only.txt README.txt uninstall.exe)

check_installed() { # FOLDER SHORTCUT KEY
  local folder=$1 shortcut=$2 key=$3
  for f in "${installed_files[@]}"; do
    [ -f "$folder/$f" ] || fail "not installed: $f"
  done
  [ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
  [ "$(key_value "$key" DisplayName)" = "$product" ] || fail "uninstall entry: no DisplayName"
  [ "$(key_value "$key" DisplayVersion)" = "$version" ] || fail "uninstall entry: version"
  [ "$(key_value "$key" Publisher)" = "$publisher" ] || fail "uninstall entry: publisher"
  key_value "$key" UninstallString | grep -q 'uninstall.exe' || fail "no UninstallString"
  local quiet
  quiet=$(key_value "$key" QuietUninstallString)
  grep -q 'uninstall.exe.* /S _?=' <<<"$quiet" ||
    fail "the QuietUninstallString does not run the uninstaller in place: '$quiet'"
  [ "$(key_value "$key" HelpLink)" = "$TOLVANE_SITE_ADDRESS" ] || fail "uninstall entry: HelpLink"
  # The day of the install, in the form Windows reads (the prefix's clock is this machine's).
  [[ "$(key_value "$key" InstallDate)" =~ ^$(date +%Y%m%d)$|^$(date -d yesterday +%Y%m%d)$ ]] ||
    fail "uninstall entry: InstallDate is '$(key_value "$key" InstallDate)'"
  # The installer's own version, with the build number, is the entry's.
  [ "$(file_version "$setup")" = "$version" ] || fail "the installer's version is not $version"
  ok "installed into $folder, with its shortcut and uninstall entry"
}

check_uninstalled() { # FOLDER SHORTCUT KEY [UNINSTALLER]: quietly as the entry says, or with /S
  local status=0
  if [ -n "${4:-}" ]; then
    win "$4" /S || fail "the uninstaller failed"
  else
    # As a deployment tool does: the entry's own command line, whose exit code is the result.
    win_command_line "$(key_value "$3" QuietUninstallString)" || status=$?
    [ "$status" -eq 0 ] || fail "the quiet uninstall ended with $status"
  fi
  check_gone "$1" "$2" "$3"
}
check_gone() { # FOLDER SHORTCUT KEY
  local folder=$1 shortcut=$2 key=$3
  # Started plainly, the uninstaller hands over to a copy of itself and returns at once; run in
  # place, a copy of it removes its file and folder once it has ended.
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

file_version() { # EXE: the ProductVersion of its version information
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
key = "ProductVersion".encode("utf-16-le") + b"\0\0"
at = data.find(key)
rest = data[at + len(key):] if at >= 0 else b""
rest = rest.lstrip(b"\0")
text = rest.decode("utf-16-le", "ignore").split("\0")[0] if rest else ""
print(text)
PY
}
previous_only=licenses/Qt/debian-copyright # a file that only the previous release installed
nothing_installed() { # WHY: no folder, shortcut or entry of an installation
  [ ! -e "$c/Program Files/$product" ] || fail "$1: the installer made $c/Program Files/$product"
  timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "$1: an uninstall entry was written"
  [ ! -e "$shortcut" ] || fail "$1: a shortcut was made"
}

# The installer's pages: the window title, exactly, and our side picture on the welcome and
# finish pages, drawn for the screen's DPI.
page_png=$work/page.png
page_sum() { # WINDOW: shoots it into $page_png and prints the picture's checksum
  rm -f "$page_png"
  import -window "$1" "$page_png" 2>/dev/null || true
  [ -f "$page_png" ] && md5sum <"$page_png" || echo none
}
next_page() { # WINDOW TITLE SHOT KEY...: presses the keys and waits for the next page to settle
  local before now last=
  before=$(page_sum "$1")
  keys_to "$1" "${@:4}"
  for _ in $(seq 100); do
    now=$(page_sum "$1")
    if [ "$now" != "$before" ] && [ "$now" = "$last" ]; then
      cp "$page_png" "$shots/$3.png"
      check_title "$1" "$2"
      return 0
    fi
    last=$now
    sleep 0.2
  done
  fail "the keys ${*:4} did not lead to the page '$3'"
}
check_title() { # WINDOW TITLE
  local title
  title=$(xdotool getwindowname "$1")
  [ "$title" = "$2" ] || fail "the window title is '$title', not '$2'"
}
has_side_picture() { # PNG: its left edge is our dark picture, not the page's light grey
  [ "$(convert "$1" -format '%[fx:p{4,100}.r < 0.3 && p{4,100}.b > 0.15 ? 1 : 0]' info:)" = 1 ]
}
check_side_picture() { # PNG: the picture control shows our picture, not NSIS's own
  local width height rmse
  # The control ends where the page's white begins, and above the line over the buttons.
  width=$(convert "$1" -crop 600x1+0+100 +repage -depth 8 txt:- |
          awk -F'[,:]' '/#FFFFFF/ && !found { print $1; found = 1 }')
  height=$(convert "$1" -crop 1x600+4+0 +repage -depth 8 txt:- |
           awk -F'[(,)]' 'NR > 1 && $3 + 0 > 140 && !found { print $2 + 0; found = 1 }')
  [ -n "$width" ] && [ -n "$height" ] || fail "no picture control on the page $1"
  convert "$1" -crop "${width}x${height}+0+0" +repage "$work/seen.png"
  convert "$side_picture" -resize "${width}x${height}!" "$work/ours.png"
  # compare says how far apart the two are, and fails when they are not the same.
  rmse=$({ compare -metric RMSE "$work/seen.png" "$work/ours.png" null: 2>&1 || true; } |
         sed 's/.*(\(.*\)).*/\1/')
  awk -v e="$rmse" 'BEGIN { exit !(e < 0.05) }' ||
    fail "the picture on $1 is not ours (difference $rmse)"
}
# The tool as a process of this prefix, whoever started it.
tool_running() {
  local p
  for p in $(pgrep -f 'tolvane-script-generator\.exe' || true); do
    grep -qxF "WINEPREFIX=$WINEPREFIX" < <(tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null) && return 0
  done
  return 1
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

folder="$c/Program Files/$product"
shortcut="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"

# -- Windows 7 and 8.1 lack functions that the tool's Qt needs: refused, with exit code 3 when
# silent and one message otherwise, and nothing installed.
for old_windows in win7 win81; do
  windows_version "$old_windows"
  status=0
  win "$setup" /S || status=$?
  [ "$status" -eq 3 ] || fail "a silent install on $old_windows ended with $status, not 3"
  nothing_installed "a silent install on $old_windows"
done
wine "$setup" </dev/null >"$work/setup.log" 2>&1 &
setup_pid=$!
# A slow start and a silent end look alike from here: the failure says which it was.
refusal=$(window "$product Setup") || {
  kill -0 $setup_pid 2>/dev/null && state="was still running" || state="had ended"
  fail "the installer's message on $old_windows did not come up; the installer $state," \
       "and wrote: $(tr -d '\r' <"$work/setup.log" | tail -n 20)"
}
sleep 1
import -window root "$shots/windows-setup-old-windows.png"
keys_to "$refusal" Return # OK
for _ in $(seq 100); do kill -0 $setup_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $setup_pid 2>/dev/null && fail "the installer did not end after its message on $old_windows"
status=0
wait $setup_pid || status=$?
[ "$status" -eq 3 ] || fail "the installer on $old_windows ended with $status after its message, not 3"
nothing_installed "an install on $old_windows"
windows_version win10
ok "Windows 7 and 8.1 are refused, with one message or exit code 3, and nothing is installed"

# -- A folder that cannot be made (no such drive) is refused with exit code 4, not replaced.
# Command lines with /D go through cmd, which passes them on as they stand.
cp "$setup" "$c/setup.exe"
status=0
win_command_line 'C:\setup.exe /S /D=Q:\Tolvane' || status=$?
[ "$status" -eq 4 ] || fail "an install into Q:\\Tolvane ended with $status, not 4"
nothing_installed "an install into Q:\\Tolvane"
ok "an install into a folder that cannot be made fails with exit code 4 and installs nothing"

# -- For every user, into Program Files: the default for an administrator, over the previous
# release, which it replaces: what only that release had installed goes too.
win "$previous_setup" /S || fail "the previous release's installer failed"
[ -f "$folder/$previous_only" ] || fail "the previous release did not install $previous_only"
win "$setup" /S || fail "the installer failed over the previous release"
check_installed "$folder" "$shortcut" "$uninstall_key"
[ ! -e "$folder/$previous_only" ] || fail "the upgrade left the previous release's $previous_only"
ok "over the previous release, the installer replaces it, and what only it had installed goes"

# One installation at most: a silent install for this user refuses, and writes nothing.
status=0
win "$setup" /S /CurrentUser || status=$?
[ "$status" -eq 2 ] || fail "an install for this user beside the one for every user ended with $status"
[ -z "$(find "$c/users" -maxdepth 6 -path "*/Programs/$product")" ] ||
  fail "an install for this user was made beside the one for every user"
timeout 60 wine reg query "${uninstall_key/HKLM/HKCU}" >/dev/null 2>&1 &&
  fail "a refused install for this user wrote its uninstall entry"
ok "an install for this user beside the one for every user is refused with exit code 2"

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

# Uninstalling under the running tool removes nothing, and says so in its exit code: the quiet
# uninstall as the entry gives it (in place, with _?=, which takes no quotes: a command line).
status=0
win_command_line "$(key_value "$uninstall_key" QuietUninstallString)" || status=$?
[ "$status" -eq 2 ] || fail "a silent uninstall under the running tool ended with $status, not 2"
check_installed "$folder" "$shortcut" "$uninstall_key"
ok "a silent uninstall under the running tool fails with exit code 2 and leaves it whole"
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

check_uninstalled "$folder" "$shortcut" "$uninstall_key"

# -- For this user only, into AppData\Local\Programs, which a fresh Windows does not have yet.
programs=$(find "$c/users" -maxdepth 4 -type d -path '*/AppData/Local' | head -n 1)/Programs
[ ! -e "$programs" ] || fail "the fresh prefix already has $programs"
win "$setup" /S /CurrentUser || fail "the installer failed for this user"
user_folder=$(find "$c/users" -maxdepth 5 -type d -path "*/Programs/$product" | head -n 1)
[ -n "$user_folder" ] || fail "the install for this user is not under the user's programs"
user_shortcut=$(find "$c/users" -type f -name "$product.lnk" | head -n 1)
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvaneScriptGenerator'
check_installed "$user_folder" "${user_shortcut:-missing}" "$user_key"
timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1 &&
  fail "an install for this user wrote the machine's uninstall entry"
# Its Windows name, from its place under drive_c: winepath, a Wine program, may end at once on
# a busy machine with no word at all (wine-silent-start).
under_c=${user_folder#"$c"/}
windows_folder="C:\\${under_c//\//\\}"
check_uninstalled "$user_folder" "$user_shortcut" "$user_key" "$windows_folder\\uninstall.exe"
[ ! -e "$programs" ] || fail "the uninstaller left the empty $programs that the installer made"
ok "the uninstaller removed the AppData\\Local\\Programs that the installer made"
# Over the previous release, which made AppData\Local\Programs too.
win "$previous_setup" /S /CurrentUser || fail "the previous release's installer failed for this user"
[ -f "$user_folder/$previous_only" ] || fail "the previous release did not install $previous_only for this user"
win "$setup" /S /CurrentUser || fail "the installer failed for this user over the previous release"
check_installed "$user_folder" "$user_shortcut" "$user_key"
[ ! -e "$user_folder/$previous_only" ] || fail "the upgrade for this user left $previous_only"
check_uninstalled "$user_folder" "$user_shortcut" "$user_key"
[ ! -e "$programs" ] || fail "after an upgrade, the uninstaller left the $programs of the previous release"
ok "over the previous release for this user, nothing of either is left after the uninstall"

# -- Into a folder of the user's choice (/D), under a folder that does not exist yet. /D must be
# the last argument, so it goes through cmd.
timeout 120 wine cmd /c 'C:\setup.exe /S /D=C:\Outils ü\Tolvane' </dev/null >"$work/wine.log" 2>&1 ||
  fail "the installer failed with /D"
check_installed "$c/Outils ü/Tolvane" "$shortcut" "$uninstall_key"
[ ! -e "$folder" ] || fail "with /D, the installer still installed into $folder"
check_uninstalled "$c/Outils ü/Tolvane" "$shortcut" "$uninstall_key" 'C:\Outils ü\Tolvane\uninstall.exe'
[ ! -e "$c/Outils ü" ] || fail "the uninstaller left the empty C:\\Outils ü that the installer made"
ok "/D installs into the folder given, and the uninstaller removes the folder it made for it"
# Quoted, the folder meant is plain: it is the one used.
win_command_line 'C:\setup.exe /S /D="C:\My Tools\Tolvane"' || fail "the installer failed with a quoted /D"
check_installed "$c/My Tools/Tolvane" "$shortcut" "$uninstall_key"
[ ! -e "$folder" ] || fail "with a quoted /D, the installer installed into $folder"
check_uninstalled "$c/My Tools/Tolvane" "$shortcut" "$uninstall_key"
[ ! -e "$c/My Tools" ] || fail "the quiet uninstall left the C:\\My Tools that the installer made"
ok "a quoted /D installs into the folder meant, and a quiet uninstall leaves nothing"

# -- An installation whose folder was deleted by hand is forgotten, and the install goes on.
win "$setup" /S /CurrentUser || fail "the installer failed for this user"
check_installed "$user_folder" "$user_shortcut" "$user_key"
rm -rf "$user_folder"
win "$setup" /S /AllUsers || fail "the installer did not go on past an installation whose folder is gone"
check_installed "$folder" "$shortcut" "$uninstall_key"
timeout 60 wine reg query "$user_key" >/dev/null 2>&1 &&
  fail "the entry of the installation whose folder is gone is still there"
[ ! -e "$user_shortcut" ] || fail "the shortcut of the installation whose folder is gone is still there"
[ ! -e "$programs" ] || fail "the empty $programs of the installation whose folder is gone is still there"
check_uninstalled "$folder" "$shortcut" "$uninstall_key"
ok "an installation whose folder was deleted by hand is forgotten, and the install goes on"

# -- Through the pages, as a user does: welcome, terms, for whom, where, and the finish page,
# which starts the tool. The previous release is installed for this user already (and made
# AppData\Local\Programs); installed for every user now, the installer offers to remove that
# installation, and Yes does, leaving none of its folders. The folder is picked with Browse...,
# which appends the tool's own folder, in a folder of the user's that stays.
win "$previous_setup" /S /CurrentUser || fail "the previous release's installer failed for this user"
[ -f "$user_folder/$previous_only" ] || fail "the previous release is not installed for this user"
mkdir -p "$c/Games"
echo "the user's own file" >"$c/Games/saved.txt"
folder="$c/Games/$product"
wine 'C:\setup.exe' </dev/null >"$work/setup.log" 2>&1 &
setup_window=$(window "$product Setup")
for _ in $(seq 100); do page_sum "$setup_window" >/dev/null; has_side_picture "$page_png" && break; sleep 0.1; done
cp "$page_png" "$shots/windows-setup-welcome.png"
check_title "$setup_window" "$product Setup"
check_side_picture "$shots/windows-setup-welcome.png"
next_page "$setup_window" "$product Setup" windows-setup-terms Return
next_page "$setup_window" "$product Setup" windows-setup-mode Return
# The mode of the earlier installation is picked; this time, for every user.
click "$setup_window" 56 161 # Install for anyone using this computer
next_page "$setup_window" "$product Setup" windows-setup-folder Return
# A folder on no drive cannot be installed into: Install is greyed, and the page stays.
keys_to "$setup_window" ctrl+a
xdotool type --delay 20 'Q:\Tolvane'
keys Return # Install, greyed
sleep 1
shot "$setup_window" windows-setup-folder-refused
[ "$(xdotool search --onlyvisible --name "^$product Setup\$" 2>/dev/null | wc -l)" -eq 1 ] ||
  fail "the folder Q:\\Tolvane led to a message or page beside the folder page"
[ -f "$user_folder/$previous_only" ] || fail "the folder Q:\\Tolvane went on to remove the other installation"
click "$setup_window" 190 219 # the folder's box
keys ctrl+a
xdotool type --delay 20 'C:\Games'
browse=$(keys_until_open "$setup_window" "Browse for Folder" alt+r)
sleep 1
import -window root "$shots/windows-setup-browse.png"
keys_until_closed "$browse" "Browse for Folder" Return # OK, on C:\Games, which is selected
shot "$setup_window" windows-setup-folder-browsed
keys_to "$setup_window" Return # Install
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name "^$product Setup\$" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --onlyvisible --name "^$product Setup\$" 2>/dev/null | wc -l)" -ge 2 ] ||
  fail "the installer did not offer to remove the installation for this user"
import -window root "$shots/windows-setup-other-installation.png"
keys Return # Yes
for _ in $(seq 300); do page_sum "$setup_window" >/dev/null; has_side_picture "$page_png" && break; sleep 0.2; done
cp "$page_png" "$shots/windows-setup-finish.png"
check_title "$setup_window" "$product Setup"
check_side_picture "$shots/windows-setup-finish.png"
check_installed "$folder" "$shortcut" "$uninstall_key"
[ ! -e "$user_folder" ] && [ ! -e "$user_shortcut" ] ||
  fail "the installation for this user is still there"
timeout 60 wine reg query "$user_key" >/dev/null 2>&1 &&
  fail "the uninstall entry of the installation for this user is still there"
[ ! -e "$programs" ] || fail "the removed installation for this user left $programs, which it made"
keys_until_closed "$setup_window" "$product Setup" Return # Finish, with "Start" ticked
started=$(window "$product - By")
ok "through its pages the installer removes the installation for this user and installs," \
   "titled '$product Setup', with our picture"

# The uninstaller asks for the running tool to be closed; Cancel leaves everything in place.
wine "C:\\Games\\$product\\uninstall.exe" </dev/null >"$work/uninstall.log" 2>&1 &
un_window=$(window "$product Uninstall")
check_title "$un_window" "$product Uninstall"
keys_to "$un_window" Return # Uninstall
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name "^$product Uninstall\$" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
[ "$(xdotool search --onlyvisible --name "^$product Uninstall\$" 2>/dev/null | wc -l)" -ge 2 ] ||
  fail "the uninstaller did not ask for the running tool to be closed"
import -window root "$shots/windows-uninstall-running.png"
keys Escape # Cancel
for _ in $(seq 100); do
  xdotool search --onlyvisible --name "^$product Uninstall" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^$product Uninstall" >/dev/null 2>&1 &&
  fail "the uninstaller did not end on Cancel"
check_installed "$folder" "$shortcut" "$uninstall_key"
ok "the uninstaller asks for the running tool to be closed, and Cancel changes nothing"

keys_until_closed "$started" "$product - By" alt+f x # File > Exit
for _ in $(seq 100); do tool_running || break; sleep 0.1; done
tool_running && fail "the tool started by the installer did not end on File > Exit"
wine "C:\\Games\\$product\\uninstall.exe" </dev/null >"$work/uninstall.log" 2>&1 &
un_window=$(window "$product Uninstall")
keys_to "$un_window" Return # Uninstall
for _ in $(seq 300); do page_sum "$un_window" >/dev/null; has_side_picture "$page_png" && break; sleep 0.2; done
cp "$page_png" "$shots/windows-uninstall-finish.png"
check_title "$un_window" "$product Uninstall"
check_side_picture "$shots/windows-uninstall-finish.png"
keys_until_closed "$un_window" "$product Uninstall" Return # Finish
check_gone "$folder" "$shortcut" "$uninstall_key"
[ "$(ls -A "$c/Games")" = saved.txt ] || fail "the uninstaller did not leave C:\\Games as the user had it"
ok "through its pages the uninstaller removes everything it installed, titled '$product Uninstall'"

# -- Nothing was written outside the test's own folders: Wine's menu builder is off.
written=$({ find "$HOME/.local" "$HOME/.config" -mindepth 1 2>/dev/null || true; } | head -n 5)
[ -z "$written" ] || fail "written into the home folder: $written"
ok "nothing was written into ~/.local or ~/.config"
echo "all checks of the installed tool passed"
