#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (optimised, AddressSanitizer and fatal
# UndefinedBehaviorSanitizer) and runs each one for a short, bounded time (FUZZ_SECONDS, 20 by
# default) on a scratch copy of its seed corpus. A target that fails, or whose log shows any
# sanitizer report, has its log printed. QOX_JOBS sets the build's parallel jobs (default: every
# core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh clang libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-20}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
config=(-DCMAKE_BUILD_TYPE=Debug -DQOX_FUZZ=ON)
source scripts/build_options.sh
CC=clang CXX=clang++ cmake -S . -B build/fuzz "${config[@]}"
cmake --build build/fuzz -j "$jobs"
status=0
count=0
for fuzzer in $(find build/fuzz -type f -name '*_fuzz' -perm -u+x | sort); do
    name=$(basename "$fuzzer")
    seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/corpus/$name" -print | head -n 1)
    work=$(mktemp -d)
    if [ -n "$seeds" ]; then
        cp -r "$seeds"/. "$work"/
    fi
    log="build/fuzz/$name.log"
    echo "== $name for ${seconds}s"
    count=$((count + 1))
    if ! "$fuzzer" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" 2>"$log"; then
        echo "!! $name failed:"
        tail -n 80 "$log"
        status=1
    elif grep -qE 'runtime error|Sanitizer|==[0-9]+==(ERROR|WARNING)' "$log"; then
        echo "!! $name reported:"
        grep -nE -A 12 'runtime error|Sanitizer|==[0-9]+==(ERROR|WARNING)' "$log" | head -n 80
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' '
        echo
    fi
    rm -rf "$work"
done
if [ "$count" -eq 0 ]; then
    echo "!! no fuzz target was built"
    status=1
fi
exit $status
