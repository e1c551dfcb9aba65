#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests run in: a fresh 64-bit Windows whose Arial is
# Liberation Sans, which has Arial's measures, so that the windows are laid out as with Arial, with
# Wine's own Tahoma and Marlett (the title-bar buttons), and without Wine's menu builder, which
# would put icons and menu entries into ~/.local and ~/.config (and, run as "winemenubuilder -a
# -r" by every new Wine session's wineboot, empty ~/.config/menus and ~/.local/share/mime
# folders). Wine runs with a home of the prefix's own (PREFIX/home), which run.sh uses too, so
# that nothing of it reaches the user's home in any case.
# Usage: prefix.sh PREFIX
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "prefix.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 1 ] || { echo "prefix.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
prefix=$1
. "$(dirname "$0")/server-folder.sh"
rm -rf "$prefix"
mkdir -p "$prefix/home"
export HOME=$prefix/home
# Mesa finds its shader cache from the account's home, not HOME, unless this is set.
export XDG_CACHE_HOME=$HOME/.cache
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
fail() { echo "wine prefix: $*" >&2; wineserver -k 2>/dev/null || true; exit 1; }
command -v wine >/dev/null || fail "wine is not installed; run scripts/deps.sh windows"
liberation=/usr/share/fonts/truetype/liberation
[ -f "$liberation/LiberationSans-Regular.ttf" ] ||
  fail "Liberation Sans is not installed (fonts-liberation)"
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] || fail "Wine's fonts are not installed (fonts-wine)"
done
timeout 300 wine wineboot --init >/dev/null 2>&1 || fail "wineboot failed in $prefix"
# Off for every program started in this prefix, whatever its environment says.
timeout 60 wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' \
  /f >/dev/null 2>&1 || fail "could not turn Wine's menu builder off in $prefix"
timeout 60 wineserver -w
/usr/bin/python3 "$(dirname "$0")/arial-from-liberation.py" "$liberation" \
  "$prefix/drive_c/windows/Fonts" >/dev/null || fail "could not make Arial from Liberation Sans"
# This Wine does not load its own fonts from where Debian puts them; Windows' font folder it reads.
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
  /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/" ||
  fail "could not put Wine's Tahoma and Marlett into the prefix"
# And listed where Windows lists its fonts: DirectWrite, through which Qt 6.8 draws, knows no
# other, and would draw every window in a fallback font of its own.
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]' \
  '"Arial (TrueType)"="arial.ttf"' '"Arial Bold (TrueType)"="arialbd.ttf"' \
  '"Arial Italic (TrueType)"="ariali.ttf"' '"Arial Bold Italic (TrueType)"="arialbi.ttf"' \
  '"Tahoma (TrueType)"="tahoma.ttf"' '"Tahoma Bold (TrueType)"="tahomabd.ttf"' \
  '"Marlett (TrueType)"="marlett.ttf"' >"$prefix/drive_c/fonts.reg"
timeout 60 wine reg import 'C:\fonts.reg' >/dev/null 2>&1 ||
  fail "could not list the fonts in the registry of $prefix"
rm "$prefix/drive_c/fonts.reg"
timeout 60 wineserver -w && remove_server_folder "$prefix"
touch "$prefix/.ready"
