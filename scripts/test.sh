#!/usr/bin/env bash
# Builds Tavrimo and runs every test: the behaviour suite, the real-window
# tests under Xvfb, the same suite again under the address and
# undefined-behaviour sanitizers, and a short run of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTAV_SANITIZE=ON -DTAV_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -L sanitize

# A short run of every fuzz target (clang, libFuzzer), about ten seconds each.
bash "$root/fuzz/run.sh" 10

# The release packages: built, checked, installed and removed, rebuilt for reproducibility.
bash "$root/scripts/package.sh" && bash "$root/tests/package/run.sh"
