#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake --preset app >/dev/null
cmake --build --preset app
exec ./build/app/app/tolvane-script-generator
