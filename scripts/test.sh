#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test: once in
# Release, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once cross-built for
# Windows and run under Wine (scripts/windows.sh), with the Windows zip and installer checked end
# to end; then builds the commit once more elsewhere and checks that it makes the same packages.
# Warnings fail the build (the ci presets). On CI the Linux half runs again on a fresh Debian 13.
set -euo pipefail
cd "$(dirname "$0")/.."
# "linux" runs the Linux half alone (as in the Debian 13 root below).
half=${1:-all}
case "$half" in
  all) bash scripts/deps.sh build test windows ;;
  linux) bash scripts/deps.sh build test ;;
  *) echo "test.sh: unknown half '$half' (all, linux)" >&2; exit 2 ;;
esac
stage() { echo "== $1 (at $((SECONDS / 60))m$((SECONDS % 60))s)"; }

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
stage sanitize
cmake --workflow --preset ci-sanitize
[ "$half" = linux ] && { stage "all passed"; exit 0; }
stage windows
bash scripts/windows.sh --preset ci-windows
stage reproducible
bash scripts/reproducible.sh
# CI also runs the Linux half on a fresh Debian 13, in a root made with mmdebstrap
# (scripts/debian-root.sh), unless this machine is one. The Windows half there first builds
# Qt 6.8 for Windows, half an hour on CI's 2 cores, which its budget has no room for; by hand:
#   bash scripts/debian-root.sh --windows trixie bash scripts/test.sh
if [ -n "${CI:-}" ] && [ "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" != trixie ]; then
  stage "debian 13"
  bash scripts/debian-root.sh trixie bash scripts/test.sh linux
fi
stage "all passed"
