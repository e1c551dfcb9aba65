#!/usr/bin/env bash
# Builds the tool for 64-bit Windows on this machine, from Debian's packages alone: Qt for Windows
# (once per machine, cached outside the clone), then the tool and its tests, then CPack's portable
# zip and installer; then runs the tests under Wine against Qt's Windows platform plugin, and
# installs, drives and uninstalls the shipped installer. Leaves in build/windows/:
#   tolvane-script-generator-VERSION-windows-x64.zip  (VERSION: 0.01.120, the build number last)
#   tolvane-script-generator-VERSION-windows-x64-setup.exe
#   SHA256SUMS, for the two
# With --no-tests it only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build windows

TOLVANE_WINDOWS_QT=$(bash scripts/windows-qt.sh)
export TOLVANE_WINDOWS_QT
echo "== windows (Qt in $TOLVANE_WINDOWS_QT)"
cmake --preset windows ${TOLVANE_CMAKE_ARGS:-} >/dev/null
cmake --build --preset windows
# The zip and the installer, by CPack; those of an earlier build carry another build number.
rm -f build/windows/tolvane-script-generator-*-windows-x64.zip \
      build/windows/tolvane-script-generator-*-windows-x64-setup.exe
cpack --preset windows >/dev/null ||
  { echo "windows.sh: cpack failed; its logs are in build/windows/_CPack_Packages" >&2; exit 1; }
ls -l build/windows/tolvane-script-generator-*-windows-x64.zip \
      build/windows/tolvane-script-generator-*-windows-x64-setup.exe
(cd build/windows && sha256sum --check --strict SHA256SUMS)
[ "${1:-}" = --no-tests ] && exit 0
# Every Wine run, and the window manager of the tests' display, with a home of the build's own:
# whatever they write there stays out of the user's. The caches stay where they are.
export TOLVANE_CACHE=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}
rm -rf build/windows/home
mkdir -p build/windows/home
HOME=$PWD/build/windows/home ctest --preset windows -j "$(nproc)"
