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
start=$SECONDS
# -quiet drops the per-file command lines; the findings and a failing status remain.
"$tidy" -quiet -j"$(nproc)" -p "$build" "$@" >"$build/clang-tidy.log" 2>&1 || {
    grep -E -A3 '(warning|error):' "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
    echo "tidy: findings above (whole log: $build/clang-tidy.log)" >&2
    exit 1
}
echo "tidy: clean ($((SECONDS - start)) s)"
