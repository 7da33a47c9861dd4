#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a short, bounded time
# (FUZZ_SECONDS, 20 by default) on a scratch copy of its seed corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh clang libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-20}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DQOX_FUZZ=ON
cmake --build build/fuzz -j "$(nproc)"
status=0
for fuzzer in $(find build/fuzz -type f -name '*_fuzz' -perm -u+x | sort); do
    name=$(basename "$fuzzer")
    seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/corpus/$name" -print | head -n 1)
    work=$(mktemp -d)
    if [ -n "$seeds" ]; then
        cp -r "$seeds"/. "$work"/
    fi
    echo "== $name for ${seconds}s"
    if ! "$fuzzer" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 -artifact_prefix="build/fuzz/$name-" 2>"build/fuzz/$name.log"; then
        echo "!! $name failed:"; tail -n 60 "build/fuzz/$name.log"; status=1
    fi
    rm -rf "$work"
done
exit $status
