#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitized build (build/test, shared with scripts/test.sh:
# clang, optimised a little, AddressSanitizer and fatal UndefinedBehaviorSanitizer) and runs each
# one for a short, bounded time (FUZZ_SECONDS, 20 by default) on a scratch copy of its seed
# corpus, FUZZ_PARALLEL targets at a time (2 by default: each target uses one core). A target
# that fails, or whose log holds a sanitizer's report, has its log printed. QOX_JOBS sets the
# build's parallel jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
seconds=${FUZZ_SECONDS:-20}
parallel=${FUZZ_PARALLEL:-2}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
source scripts/build_options.sh
dir=$sanitized_dir
configure "$dir" "${sanitized_compilers[@]}" "${sanitized_config[@]}"
timed build cmake --build "$dir" -j "$jobs" --target qox_fuzzers

# A sanitizer's report: UndefinedBehaviorSanitizer's "runtime error:", a report header
# "==<pid>==ERROR: ..." or "==<pid>==WARNING: ..." (AddressSanitizer, LeakSanitizer, libFuzzer's
# own "==<pid>== ERROR: libFuzzer: ..."), or a sanitizer's closing "SUMMARY:" line. libFuzzer's
# notes that merely name a sanitizer ("If LeakSanitizer is enabled in this process ...") are not
# reports.
report='runtime error:|^==[0-9]+== ?(ERROR|WARNING)|^SUMMARY: [A-Za-z]*Sanitizer'

# Runs one target on a scratch copy of its seeds; its exit status goes to <log>.status.
run_target() {
    local fuzzer=$1 name seeds work log
    name=$(basename "$fuzzer")
    seeds=$(find . -path ./build -prune -o -type d -path "*/fuzz/corpus/$name" -print | head -n 1)
    work=$(mktemp -d)
    if [ -n "$seeds" ]; then
        cp -r "$seeds"/. "$work"/
    fi
    log="$logs/$name.log"
    local status=0
    "$fuzzer" "$work" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$logs/$name-" >/dev/null 2>"$log" || status=$?
    echo "$status" >"$log.status"
    rm -rf "$work"
}

# The logs and any input that failed go to <build>/fuzz-runs.
logs=$dir/fuzz-runs
mkdir -p "$logs"
mapfile -t fuzzers < <(find "$dir" -path "$logs" -prune -o -type f -name '*_fuzz' -perm -u+x -print | sort)
if [ "${#fuzzers[@]}" -eq 0 ]; then
    echo "!! no fuzz target was built"
    exit 1
fi
echo "== ${#fuzzers[@]} targets for ${seconds}s each, $parallel at a time"
# Starts every target, no more than $parallel at once, and waits for the last.
run_all() {
    local running=0 fuzzer
    for fuzzer in "${fuzzers[@]}"; do
        if [ "$running" -ge "$parallel" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        run_target "$fuzzer" &
        running=$((running + 1))
    done
    wait || true
}
timed runs run_all

status=0
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    log="$logs/$name.log"
    echo "== $name"
    if [ "$(cat "$log.status" 2>/dev/null || echo missing)" != 0 ]; then
        echo "!! $name failed:"
        tail -n 80 "$log"
        status=1
    elif grep -qE "$report" "$log"; then
        echo "!! $name reported:"
        grep -nE -A 12 "$report" "$log" | head -n 80
        status=1
    else
        grep -E '^stat::number_of_executed_units|^stat::new_units_added|^stat::peak_rss_mb' "$log" | tr '\n' ' '
        echo
    fi
done
exit $status
