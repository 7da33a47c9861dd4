#!/usr/bin/env bash
# Installs what is missing, builds the game in the release configuration (the program and its
# data archives, in build/release/qox) and starts it. Arguments go to the game.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQOX_TESTS=OFF -DQOX_BENCH=OFF "${launcher[@]}"
# QOX_JOBS sets the parallel jobs of the build, as in the test and fuzz scripts (default: every core).
cmake --build build/release -j "${QOX_JOBS:-$(nproc)}" --target qox
exec build/release/qox/qox "$@"
