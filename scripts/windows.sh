#!/usr/bin/env bash
# Builds the tool for 64-bit Windows on this machine, from Debian's packages alone: Qt for Windows
# (once per machine, cached outside the clone), then the tool and its tests, then CPack's portable
# zip and installer; then runs the tests under Wine against Qt's Windows platform plugin, and
# installs, drives and uninstalls the shipped installer. Leaves in build/windows/:
#   tolvane-script-generator-VERSION-windows-x64.zip  (VERSION: 0.01.120, the build number last)
#   tolvane-script-generator-VERSION-windows-x64-setup.exe
#   SHA256SUMS, for the two
#
# Usage: scripts/windows.sh [--no-tests] [--preset windows|ci-windows]
#   --no-tests   build the tool, the zip and the installer alone, without the tests
#   --preset     ci-windows fails on warnings, as the test command does (default: windows)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' scripts/windows.sh; }
preset=windows
tests=1
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --no-tests) tests=; shift ;;
    --preset) preset=${2:?--preset needs windows or ci-windows}; shift 2 ;;
    *) echo "windows.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
bash scripts/deps.sh build windows

TOLVANE_WINDOWS_QT=$(bash scripts/windows-qt.sh)
export TOLVANE_WINDOWS_QT
echo "== windows (Qt in $TOLVANE_WINDOWS_QT)"
# The zip and the installer of an earlier build carry another build number.
rm -f build/windows/tolvane-script-generator-*-windows-x64.zip \
      build/windows/tolvane-script-generator-*-windows-x64-setup.exe
if [ -n "$tests" ]; then
  # Every Wine run, and the window manager of the tests' display, with a home of the build's
  # own: whatever they write there stays out of the user's. The caches stay where they are. (Each
  # Wine script also keeps Mesa's shader cache in its own home.)
  export TOLVANE_CACHE=${TOLVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvane}
  rm -rf build/windows/home
  mkdir -p build/windows/home
  # Configure, build, the zip and the installer by CPack, then the tests, which need both.
  HOME=$PWD/build/windows/home cmake --workflow --preset "$preset" ||
    { echo "windows.sh: the $preset workflow failed (CPack keeps its logs in build/windows/_CPack_Packages)" >&2; exit 1; }
  (cd build/windows && sha256sum --check --strict SHA256SUMS)
  exit 0
fi
cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
cmake --build --preset "$preset"
cpack --preset "$preset" >/dev/null ||
  { echo "windows.sh: cpack failed; its logs are in build/windows/_CPack_Packages" >&2; exit 1; }
ls -l build/windows/tolvane-script-generator-*-windows-x64.zip \
      build/windows/tolvane-script-generator-*-windows-x64-setup.exe
(cd build/windows && sha256sum --check --strict SHA256SUMS)
