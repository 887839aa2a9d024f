#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy, every finding an error) over every source of the
# game and its tests, with the compile commands of the Clang build (preset "clang",
# build-clang/; configured here when missing, nothing needs to be built first).
#
#   bash scripts/check_tidy.sh             everything
#   bash scripts/check_tidy.sh rules/      only the files whose path matches
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-clang"
[ -f "$build/compile_commands.json" ] || cmake -S "$root" --preset clang >/dev/null
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
log="$build/clang-tidy.log"
status=0
TIMEFORMAT="tidy: %0R s (CPU %0U s user, %0S s system)"
# -quiet drops the summary of enabled checks; the findings and a failing status remain.
time "$tidy" -quiet -j"$(nproc)" -p "$build" "$@" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    # run-clang-tidy always asks for colours; the log is read without them.
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E -A3 '(warning|error):' || cat "$log"
    echo "tidy: findings above (whole log: $log)" >&2
    exit 1
fi
echo "tidy: clean"
