#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test: once in
# Release, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once cross-built for
# Windows and run under Wine (scripts/windows.sh), with the Windows zip and installer checked end
# to end; then builds the commit once more elsewhere and checks that it makes the same packages.
# Qt for Windows, when not built yet, builds in the background from the start.
# Warnings fail the build (the ci presets). On CI the Release build runs again on a fresh Debian 13,
# and its package is built a second time there, and the Windows build's UI Automation walks run
# under Debian 13's Wine 10.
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

# A run may leave nothing outside the clone but its caches. Each stage has a home, XDG folders,
# a runtime folder and a TMPDIR of its own, in the run's folder; what it leaves there fails the
# run, as does what the run's programs are known to make in the account's home or /tmp whatever
# those say (scripts/leftovers.sh). What the user's other programs make meanwhile does not. The
# caches stay where they are, named explicitly, and git reads the user's own settings.
given_cache=${TOLVANE_CACHE:-}
user_cache=${XDG_CACHE_HOME:-$HOME/.cache}
export TOLVANE_CACHE=${TOLVANE_CACHE:-$user_cache/tolvane}
# Git reads the user's own settings (safe.directory among them) where it would have. Named, not
# included from a file of the run's: a process of the run that turns into another user (the
# second build) cannot read them, and git goes on without a global file it may not read, but
# stops at an include it may not read.
if [ -z "${GIT_CONFIG_GLOBAL:-}" ]; then
  for config in "$HOME/.gitconfig" "${XDG_CONFIG_HOME:-$HOME/.config}/git/config"; do
    [ -f "$config" ] && { export GIT_CONFIG_GLOBAL=$config; break; }
  done
fi
account_home=$(getent passwd "$(id -u)" | cut -d: -f6) || account_home=$HOME
# A run killed before its end leaves its folder, which goes once its process has.
for old in "${TMPDIR:-/tmp}"/tolvane-run.*; do
  [ -O "$old" ] && [ -f "$old/pid" ] && ! kill -0 "$(cat "$old/pid")" 2>/dev/null &&
    rm -rf "$old"
done
run=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-run.XXXXXX")
chmod 711 "$run" # a path to each stage's TMPDIR, for what runs as nobody (scripts/leftovers.sh)
keep_run=
finish() {
  stop_qt
  [ -n "$keep_run" ] || rm -rf "$run" 2>/dev/null || { chmod -R u+rwX "$run"; rm -rf "$run"; }
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
echo $$ >"$run/pid"
bash scripts/leftovers.sh snapshot "$account_home" /tmp "$TOLVANE_CACHE" >"$run/before"
stage() {
  echo "== $1 (at $((SECONDS / 60))m$((SECONDS % 60))s)"
  local folders
  case "$1" in *:* | "all passed") return 0 ;; esac
  folders=$(bash scripts/leftovers.sh stage "$run" "${1// /-}")
  eval "$folders"
}

if [ "$half" = all ] && ! bash scripts/windows-qt.sh --built >/dev/null; then
  mkdir -p build
  ( folders=$(bash scripts/leftovers.sh stage "$run" windows-qt) && eval "$folders" &&
      exec nice -n 19 bash scripts/windows-qt.sh ) </dev/null >"$qt_out" 2>&1 &
  qt_pid=$!
  echo "== Qt for Windows: building in the background (its output: $qt_out)"
fi
left_behind() {
  local left status=0
  left=$(bash scripts/leftovers.sh check "$run/before" "$run") || status=$?
  [ "$status" -eq 0 ] && return 0
  [ "$status" -eq 1 ] || { echo "test.sh: the leftover check failed" >&2; exit 1; }
  keep_run=1
  echo "test.sh: the run left these behind, outside the clone (its folders are kept in $run):" >&2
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
# made with mmdebstrap (scripts/debian-root.sh), unless this machine is one, and there builds its
# package again elsewhere: in Debian 13's /tmp, a tmpfs. Why not the rest there:
# docs/building.md#ci. The whole command, by hand:
#   bash scripts/debian-root.sh --windows trixie bash scripts/test.sh
if [ -n "${CI:-}" ] && [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != trixie ]; then
  in_debian_13() {
    if [ "$(id -u)" -eq 0 ]; then
      bash scripts/debian-root.sh "$@"
    else
      # Run by another user, it keeps its roots in root's cache unless told otherwise, and its
      # logs in the user's.
      TOLVANE_CACHE=$given_cache TOLVANE_LOGS=${TOLVANE_LOGS:-$user_cache/tolvane/logs} \
        bash scripts/debian-root.sh "$@"
    fi
  }
  stage "debian 13"
  in_debian_13 trixie bash -c 'bash scripts/test.sh release && bash scripts/reproducible.sh'
  # And the Windows program built above as a Windows screen reader reads it, through Debian 13's
  # Wine 10, which has the UI Automation client that this machine's Wine lacks: a root with that
  # Wine alone, which sees the build as /keep.
  stage "debian 13: the Windows program under Wine 10"
  in_debian_13 --wine --keep build/windows trixie python3 tests/uia/uia_test.py --build /keep
fi
left_behind
stage "all passed"
