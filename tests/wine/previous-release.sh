#!/usr/bin/env bash
# Builds the installer of an earlier release from its own commit, once per machine, into the cache
# that Qt for Windows lives in, and prints its path. The installer check upgrades over it. The
# commit's own build files make it, against this tree's Qt for Windows, without its tests.
# Usage: previous-release.sh COMMIT
#   TOLVANE_CACHE=DIR   where the cache lives (default ~/.cache/tolvane)
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  -*) echo "previous-release.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
[ $# -eq 1 ] || { echo "previous-release.sh: wrong number of arguments" >&2; usage >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
commit=$1
fail() { echo "previous release: $*" >&2; exit 1; }

cache=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}
git -C "$root" cat-file -e "$commit^{commit}" 2>/dev/null ||
  fail "commit $commit is not in this clone (a shallow clone lacks it: git fetch --unshallow)"
full=$(git -C "$root" rev-parse "$commit^{commit}")
folder=$cache/previous-release-${full:0:12}
find_setup() { ls "$folder"/*-setup.exe 2>/dev/null | head -n 1; }
if [ -f "$folder/.complete" ]; then
  find_setup
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock-previous-release"
flock 9
if [ -f "$folder/.complete" ]; then
  find_setup
  exit 0
fi

qt=$(bash "$root/scripts/windows-qt.sh") || fail "no Qt for Windows"
work=$cache/work-previous-release-${full:0:12}
log=$cache/logs/previous-release-${full:0:12}.log
mkdir -p "$cache/logs"
rm -rf "$work" "$folder"
mkdir -p "$work/src"
git -C "$root" archive "$full" | tar -x -C "$work/src"
# A later Qt (Debian 13's 6.8) than the release was made with: its Windows style plugin has
# another name, and its plugins' targets are made only when asked for.
newer_qt=()
if [ -f "$qt/plugins/styles/qmodernwindowsstyle.dll" ]; then
  sed -i 's/Qt6::QWindowsVistaStylePlugin/Qt6::QModernWindowsStylePlugin/' \
    "$work/src/cmake/WindowsRuntime.cmake"
  newer_qt=(-DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF)
fi
{
  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DTOLVANE_BENCHMARKS=OFF -DTOLVANE_WINDOWS_QT="$qt" "${newer_qt[@]}" &&
  cmake --build "$work/build" --target windows-installer
} >"$log" 2>&1 || fail "building $commit failed; log: $log"
setup=$(ls "$work/build"/*-setup.exe 2>/dev/null | head -n 1)
[ -n "$setup" ] || fail "building $commit made no installer; log: $log"
mkdir -p "$folder.partial"
cp "$setup" "$folder.partial/"
touch "$folder.partial/.complete"
mv "$folder.partial" "$folder"
rm -rf "$work"
find_setup
