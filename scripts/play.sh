#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQOX_TESTS=OFF -DQOX_BENCH=OFF
cmake --build build/release -j "$(nproc)"
if [ -x build/release/qox/qox ]; then
    cd build/release/qox
    exec ./qox "$@"
else
    echo "Built the engine libraries in build/release; the game itself does not exist yet."
fi
