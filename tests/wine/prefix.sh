#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests run in: a fresh 64-bit Windows whose Arial is
# Liberation Sans, which has Arial's measures, so that the windows are laid out as with Arial.
# Usage: prefix.sh PREFIX
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
fail() { echo "wine prefix: $*" >&2; wineserver -k 2>/dev/null || true; exit 1; }
command -v wine >/dev/null || fail "wine is not installed; run scripts/deps.sh windows"
liberation=/usr/share/fonts/truetype/liberation
[ -f "$liberation/LiberationSans-Regular.ttf" ] ||
  fail "Liberation Sans is not installed (fonts-liberation)"
timeout 300 wine wineboot --init >/dev/null 2>&1 || fail "wineboot failed in $prefix"
timeout 60 wineserver -w
/usr/bin/python3 "$(dirname "$0")/arial-from-liberation.py" "$liberation" \
  "$prefix/drive_c/windows/Fonts" >/dev/null || fail "could not make Arial from Liberation Sans"
touch "$prefix/.ready"
