#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: scripts/test.sh           clang build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                  in build/test (shared with scripts/fuzz.sh: the fuzz targets
#                                  are built there too, by that script)
#        scripts/test.sh release   optimised gcc build without sanitizers in build/release-test,
#                                  for faults that only show with optimisation or real timing, and
#                                  gcc's warnings; the benchmarks are built there (run by hand)
# QOX_JOBS sets the parallel jobs of the build and the test run (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
source scripts/build_options.sh
mode=${1:-sanitize}
case "$mode" in
sanitize)
    dir=$sanitized_dir
    configure "$dir" "${sanitized_compilers[@]}" "${sanitized_config[@]}"
    ;;
release)
    dir=build/release-test
    configure "$dir" cc c++ -DCMAKE_BUILD_TYPE=Release -DQOX_SANITIZE=OFF -DQOX_BENCH=ON
    ;;
*)
    echo "usage: scripts/test.sh [release]" >&2
    exit 2
    ;;
esac
# Everything but the fuzz targets (only the fuzz runs use them).
timed build cmake --build "$dir" -j "$jobs"
# No test may run longer than the timeout (a guard against a hang only: on a machine busy ten
# times over, the longest tests take minutes), and a run that finds no test at all fails.
timed tests ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout "${TEST_TIMEOUT:-900}" --no-tests=error
# The optimised run plays the balance of a day and the whole story: the table of goals met and
# the log of days (money, customers served and lost, and the run's time), which CTest keeps only
# in its log for a test that passes, come last.
story_log="$dir/Testing/Temporary/LastTest.log"
if [ "$mode" = release ] && [ -f "$story_log" ]; then
    echo "Balance: eight seeded three-minute days for each workplace, pace and difficulty (timed days"
    echo "against the story's goals 2000, 2500 and 3000):"
    printf '%-10s %-8s %-6s %5s %7s\n' workplace pace level met median
    for place in bar disco restaurant playa; do
        awk -v place="$place" '$1 == "balance" && $2 == place && $3 != "took" {
                               printf "%-10s %-8s %-6s %5s %7s\n", $2, $3, $4, $5, $6 }' "$story_log"
    done
    awk '$1 == "balance" && $3 == "took" { printf "%s took %s s\n", $2, $4 }' "$story_log"
    echo "The whole story on easy, day by day:"
    awk '/ Testing: / { story = /StoryPlayerTest\.TheWholeStory/ }
         story && /^mode  workplace/ { shown = 1 }
         story && shown { print }
         story && shown && /^frames / { exit }' "$story_log"
fi
