#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as the committed .clang-format
# says. Generated sources carry "@generated" in their first five lines and are skipped: their
# generator decides their layout. Lists the files that differ and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
files=()
while IFS= read -r -d '' file; do
    if ! head -n 5 "$file" | grep -q '@generated'; then
        files+=("$file")
    fi
done < <(git ls-files -z -- '*.h' '*.cpp')
if ! report=$("$format" --dry-run --Werror "${files[@]}" 2>&1); then
    echo "$report" | grep -o '^[^:]*\.\(h\|cpp\):' | sort -u | sed 's/:$//; s/^/not formatted (clang-format -i): /'
    exit 1
fi
echo "format: ${#files[@]} files checked"
