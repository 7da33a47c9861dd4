#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: scripts/test.sh           debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                  in build/test
#        scripts/test.sh release   optimised build without sanitizers in build/release-test, for
#                                  faults that only show with optimisation or real timing
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mode=${1:-sanitize}
case "$mode" in
sanitize)
    dir=build/test
    config=(-DCMAKE_BUILD_TYPE=Debug -DQOX_SANITIZE=ON)
    ;;
release)
    dir=build/release-test
    config=(-DCMAKE_BUILD_TYPE=Release -DQOX_SANITIZE=OFF -DQOX_BENCH=OFF)
    ;;
*)
    echo "usage: scripts/test.sh [release]" >&2
    exit 2
    ;;
esac
# A shared compiler cache, where one is installed, makes the second configuration cheap.
if command -v ccache >/dev/null; then
    config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Warnings are errors in CI (CI=true) and whenever QOX_WERROR=ON is set.
werror=${QOX_WERROR:-OFF}
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi
config+=(-DQOX_WERROR="$werror")
cmake -S . -B "$dir" "${config[@]}"
cmake --build "$dir" -j "$(nproc)"
# No test may run longer than the timeout, and a run that finds no test at all fails.
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout "${TEST_TIMEOUT:-300}" --no-tests=error
