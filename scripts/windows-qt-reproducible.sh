#!/usr/bin/env bash
# Builds Qt for Windows twice from the same source, as two builders would, and compares every
# installed file (scripts/tree-difference.py): the first build now, in one cache folder; the
# second under faketime nine days and seven hours later, in another cache folder at a longer
# path, in another time zone, locale and umask.
#
#   scripts/windows-qt-reproducible.sh   TOLVANE_JOBS=N for each build, as scripts/windows-qt.sh
#
# Both builds go into $TOLVANE_CACHE/qt-twice (default ~/.cache/tolvane/qt-twice), which is
# removed when they agree and kept, with their logs, when they do not. Fails when a file differs
# other than where it names its own folder (as pkg-config's, CMake's and qmake's files name the
# prefix), and when a DLL names its folder at all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$root/scripts/windows-qt-reproducible.sh"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '') ;;
  *) echo "windows-qt-reproducible: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
cache=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}

fail() { echo "windows-qt-reproducible: $*" >&2; exit 1; }

bash "$root/scripts/deps.sh" build windows twice
base=$cache/qt-twice
rm -rf "$base"
first=$base/a
second=$base/a-second-cache-at-a-longer-path-$RANDOM
mkdir -p "$first" "$second"
later=$((9 * 86400 + 7 * 3600 + 13 * 60))

# libfaketime fails the utime() calls with which dpkg-source stamps the files it patches, so the
# source is unpacked on the real clock; the build runs on the later one.
mkdir -p "$base/real-clock"
printf '#!/bin/sh\nexec env -u LD_PRELOAD %s "$@"\n' "$(command -v dpkg-source)" \
  >"$base/real-clock/dpkg-source"
chmod +x "$base/real-clock/dpkg-source"

start=$SECONDS
echo "windows-qt-reproducible: the first build, in $first" >&2
TOLVANE_CACHE=$first bash "$root/scripts/windows-qt.sh" </dev/null >"$base/first.txt" 2>&1 ||
  fail "the first build failed; its output: $base/first.txt"
one=$(tail -n 1 "$base/first.txt")
first_took=$((SECONDS - start))

start=$SECONDS
echo "windows-qt-reproducible: the second build, in $second, with the clock" \
     "$((later / 3600)) hours ahead" >&2
(
  umask 002
  export TZ=CHAST-12:45 LANG=C LC_ALL=C TOLVANE_CACHE=$second PATH=$base/real-clock:$PATH
  exec faketime -f "+$later" bash "$root/scripts/windows-qt.sh"
) </dev/null >"$base/second.txt" 2>&1 ||
  fail "the second build failed; its output: $base/second.txt"
two=$(tail -n 1 "$base/second.txt")
second_took=$((SECONDS - start))

[ "${one##*/}" = "${two##*/}" ] ||
  fail "the two builds are named ${one##*/} and ${two##*/}: the cache key depends on where or" \
       "when Qt is built"
echo "windows-qt-reproducible: built in $((first_took / 60))m$((first_took % 60))s and" \
     "$((second_took / 60))m$((second_took % 60))s; comparing" >&2
python3 "$root/scripts/tree-difference.py" "$one" "$two" ||
  fail "the two builds differ (above); both are kept in $base"
rm -rf "$base"
echo "windows-qt-reproducible: the two builds of ${one##*/} are the same"
