#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake --preset default -DBUILD_TESTING=OFF -DTOLVANE_BENCHMARKS=OFF >/dev/null
cmake --build --preset default --target tolvane-script-generator
exec ./build/default/app/tolvane-script-generator
