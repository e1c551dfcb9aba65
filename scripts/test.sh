#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test: once in
# Release, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once cross-built for
# Windows and run under Wine (scripts/windows.sh), with the Windows zip and installer checked end
# to end; then builds the commit once more elsewhere and checks that it makes the same packages.
# Qt for Windows, when not built yet, builds in the background from the start.
# Warnings fail the build (the ci presets). On CI the Release build runs again on a fresh Debian 13,
# and the Windows build's UI Automation walks under Debian 13's Wine 10.
#
# Usage: scripts/test.sh [all|linux|release]
#   linux     the Linux half alone
#   release   only its Release build, tests and package check (as in CI's Debian 13 root)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' scripts/test.sh; }
half=${1:-all}
case "$half" in
  -h | --help) usage; exit 0 ;;
  all) bash scripts/deps.sh build test windows ;;
  linux | release) bash scripts/deps.sh build test ;;
  *) echo "test.sh: unknown half '$half' (all, linux, release)" >&2; usage >&2; exit 2 ;;
esac
stage() { echo "== $1 (at $((SECONDS / 60))m$((SECONDS % 60))s)"; }
# A run may leave nothing outside the clone but its caches in ~/.cache/tolvane: what is new in the
# home, its cache folder or /tmp afterwards is a leak, and fails the run.
outside() {
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}
  { find "$HOME" "$cache" -mindepth 1 -maxdepth 1 2>/dev/null
    # Wine's server folders, and the runtime folder that Qt makes when it is given none.
    find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" \( -name 'wine-*' -o -name 'runtime-*' \) \
      2>/dev/null
  } | { grep -vxF -e "$cache" -e "$cache/tolvane" || true; } | LC_ALL=C sort
}
before=$(outside)

# Qt for Windows takes most of a cold run. When it is not built yet, it is built from the start,
# at the lowest priority, so that it takes only what the Linux stages leave idle (while their
# tests wait on displays), and the Windows stage waits for it. Whatever ends the run ends it too.
qt_pid=
qt_out=build/windows-qt.txt
stop_qt() {
  [ -n "$qt_pid" ] || return 0
  local tree=("$qt_pid") i=0 child
  while [ "$i" -lt "${#tree[@]}" ]; do
    for child in $(pgrep -P "${tree[$i]}" || true); do tree+=("$child"); done
    i=$((i + 1))
  done
  kill "${tree[@]}" 2>/dev/null || true
  wait "$qt_pid" 2>/dev/null || true
}
if [ "$half" = all ] && ! bash scripts/windows-qt.sh --built >/dev/null; then
  mkdir -p build
  nice -n 19 bash scripts/windows-qt.sh </dev/null >"$qt_out" 2>&1 &
  qt_pid=$!
  trap stop_qt EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  echo "== Qt for Windows: building in the background (its output: $qt_out)"
fi
left_behind() {
  local left cache=${XDG_CACHE_HOME:-$HOME/.cache}
  # What is new, and what in its caches the user could not remove.
  left=$(LC_ALL=C comm -13 <(echo "$before") <(outside)
         find "$cache/tolvane" -maxdepth 1 ! -user "$(id -u)" -printf "%p (not the user's)\n" \
           2>/dev/null || true)
  [ -z "$left" ] && return 0
  echo "test.sh: the run left these behind, outside the clone:" >&2
  echo "$left" >&2
  exit 1
}

stage formatting
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
clang-format-19 --dry-run --Werror "${sources[@]}"

# Each stage is a CMake workflow (CMakePresets.json), which also runs by itself:
# cmake --workflow --preset ci (or ci-sanitize; scripts/windows.sh --preset ci-windows).
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
stage default
cmake --workflow --preset ci
stage package
bash scripts/package-check.sh
[ "$half" = release ] && { left_behind; stage "all passed"; exit 0; }
stage sanitize
cmake --workflow --preset ci-sanitize
[ "$half" = linux ] && { left_behind; stage "all passed"; exit 0; }
stage windows
if [ -n "$qt_pid" ]; then
  echo "== windows: waiting for Qt for Windows"
  wait "$qt_pid" || { cat "$qt_out" >&2; echo "test.sh: building Qt for Windows failed" >&2; exit 1; }
  qt_pid=
  stage "windows: Qt for Windows built"
fi
bash scripts/windows.sh --preset ci-windows
stage reproducible
bash scripts/reproducible.sh
# CI also runs the Release build, its tests and the package check on a fresh Debian 13, in a root
# made with mmdebstrap (scripts/debian-root.sh), unless this machine is one; why not the rest
# there: docs/building.md#ci. The whole command, by hand:
#   bash scripts/debian-root.sh --windows trixie bash scripts/test.sh
if [ -n "${CI:-}" ] && [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != trixie ]; then
  stage "debian 13"
  bash scripts/debian-root.sh trixie bash scripts/test.sh release
  # And the Windows program built above as a Windows screen reader reads it, through Debian 13's
  # Wine 10, which has the UI Automation client that this machine's Wine lacks: a root with that
  # Wine alone, which sees the build as /keep.
  stage "debian 13: the Windows program under Wine 10"
  bash scripts/debian-root.sh --wine --keep build/windows trixie \
    python3 tests/uia/uia_test.py --build /keep
fi
left_behind
stage "all passed"
