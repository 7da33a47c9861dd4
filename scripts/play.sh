#!/usr/bin/env bash
# Installs what is missing, builds the game in the release configuration (the program and its
# data archives, in build/release/qox) and starts it. Arguments go to the game. QOX_JOBS sets the
# parallel jobs of the build, as in the test and fuzz scripts (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
source scripts/build_options.sh
configure build/release cc c++ -DCMAKE_BUILD_TYPE=Release -DQOX_TESTS=OFF -DQOX_BENCH=OFF
cmake --build build/release -j "$jobs" --target qox
exec build/release/qox/qox "$@"
