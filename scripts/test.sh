#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test: once in
# Release, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once cross-built for
# Windows and run under Wine (scripts/windows.sh), with the Windows zip and installer checked end
# to end; then builds the commit once more elsewhere and checks that it makes the same packages.
# Warnings fail the build (the ci presets). On CI the Release build runs again on a fresh Debian 13.
set -euo pipefail
cd "$(dirname "$0")/.."
# "linux" runs the Linux half alone; "release" only its Release build, tests and package check
# (as in CI's Debian 13 root below).
half=${1:-all}
case "$half" in
  all) bash scripts/deps.sh build test windows ;;
  linux | release) bash scripts/deps.sh build test ;;
  *) echo "test.sh: unknown half '$half' (all, linux, release)" >&2; exit 2 ;;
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
bash scripts/windows.sh --preset ci-windows
stage reproducible
bash scripts/reproducible.sh
# CI also runs the Release build, its tests and the package check on a fresh Debian 13, in a root
# made with mmdebstrap (scripts/debian-root.sh), unless this machine is one. The sanitizers there
# would take CI's 2 cores 7 more minutes, and the Windows half first builds Qt 6.8 for Windows,
# half an hour, which its budget has no room for; the whole command, by hand:
#   bash scripts/debian-root.sh --windows trixie bash scripts/test.sh
if [ -n "${CI:-}" ] && [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != trixie ]; then
  stage "debian 13"
  bash scripts/debian-root.sh trixie bash scripts/test.sh release
fi
left_behind
stage "all passed"
