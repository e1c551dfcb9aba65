#!/usr/bin/env bash
# Installs the Debian packages that the named jobs need and are missing; does nothing when all
# are present.
#
# Usage: scripts/deps.sh [--list] JOB...
#   JOB      build, test, windows, wine, twice, shots or roots
#   --list   only print the packages, one a line
set -euo pipefail
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' "$0"; }

list=
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  --list) list=1; shift ;;
esac
[ $# -gt 0 ] || { echo "deps.sh: no job given" >&2; usage >&2; exit 2; }
packages=()
wine=(wine wine64 xvfb openbox xdotool x11-utils python3-fonttools fonts-liberation fonts-wine
      # pgrep, to end what a run leaves going: the tool, a Qt build.
      procps)
for job in "$@"; do
  case "$job" in
    # dpkg-dev gives Debian's build flags to the release presets.
    build) packages+=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev
                      fonts-liberation dpkg-dev git libxcb1-dev
                      # cpack reads the program's libraries with file.
                      file) ;;
    # The code is formatted with this clang-format; other major versions format differently.
    test) packages+=(googletest libgtest-dev libbenchmark-dev clang-format-19
                     dpkg-dev file desktop-file-utils appstream
                     xvfb openbox xdotool x11-utils dbus-daemon at-spi2-core python3-pyatspi
                     lintian devscripts orca speech-dispatcher util-linux
                     # The reproducibility check's later clock, and pgrep to clean up after it.
                     faketime procps
                     # The window tests on Wayland: weston, GNOME's mutter, the tiling sway
                     # (also through Xwayland), Qt's Wayland plugin, and wl-paste to read the
                     # clipboard as another program does.
                     weston mutter sway xwayland qt6-wayland wl-clipboard
                     # xhost, for Xwayland under sway where it runs as nobody.
                     x11-xserver-utils
                     # And under KDE's KWin, on X11 and Wayland, with Plasma's own title bars.
                     kwin-x11 kwin-wayland kwin-style-breeze) ;;
    # Qt for Windows from Debian's source, the cross compilers, Wine and the installer maker.
    windows) packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                        binutils-mingw-w64-x86-64 dpkg-dev googletest nsis imagemagick unzip
                        "${wine[@]}") ;;
    # Wine alone, with its tests' prefix and display, to run a Windows build made elsewhere.
    wine) packages+=("${wine[@]}") ;;
    # scripts/windows-qt-reproducible.sh: the second Qt build days later.
    twice) packages+=(faketime) ;;
    shots) packages+=(xvfb xdotool imagemagick x11-utils xclip openbox) ;;
    # scripts/debian-root.sh: fresh roots of other Debian releases.
    roots) packages+=(mmdebstrap) ;;
    -*) echo "deps.sh: unknown option '$job'" >&2; usage >&2; exit 2 ;;
    *) echo "deps.sh: unknown job '$job'" >&2; usage >&2; exit 2 ;;
  esac
done

if [ -n "$list" ]; then
  printf '%s\n' "${packages[@]}" | sort -u
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "${missing[@]}"
