#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
# Usage: scripts/start.sh   (takes no options)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' scripts/start.sh; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '') ;;
  *) echo "start.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
# From an ssh shell or a console there is nothing to show the windows on: say so before
# installing and building anything. A display that is named but cannot be reached is for the
# program itself to find, in the same words.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} &&
    ${XDG_SESSION_TYPE:-} != wayland ]]; then
    echo "tolvane-script-generator needs a graphical session (X11 or Wayland):" \
        "DISPLAY and WAYLAND_DISPLAY are not set" >&2
    exit 1
fi
bash scripts/deps.sh build
cmake --preset app >/dev/null
cmake --build --preset app
exec ./build/app/app/tolvane-script-generator
