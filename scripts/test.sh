#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test: once in
# Release, once under AddressSanitizer and UndefinedBehaviorSanitizer, and once cross-built for
# Windows and run under Wine (scripts/windows.sh), with the Windows zip and installer checked end
# to end; then builds the commit once more elsewhere and checks that it makes the same packages.
# Warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build test windows
stage() { echo "== $1 (at $((SECONDS / 60))m$((SECONDS % 60))s)"; }

stage formatting
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
clang-format-19 --dry-run --Werror "${sources[@]}"

run_preset() {
  stage "$1"
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1" -j "$(nproc)"
}

run_preset default
stage package
bash scripts/package-check.sh
run_preset sanitize
stage windows
TOLVANE_CMAKE_ARGS=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON bash scripts/windows.sh
stage reproducible
bash scripts/reproducible.sh
stage "all passed"
