#!/usr/bin/env bash
# Builds Tavrimo and runs every test: the layout check, the behaviour suite and
# the real-window tests under Xvfb (GCC), the same suite again under the address
# and undefined-behaviour sanitizers, the game and its tests built with Clang,
# clang-tidy, and a short run of every fuzz target. Every build treats warnings
# as errors; each configuration is a preset in CMakePresets.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

# Source layout (.clang-format).
bash "$root/scripts/check_format.sh"

# GCC: the game and every test, window tests included (build/).
cmake -S "$root" --preset default >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure

# GCC with the sanitizers: the behaviour suite and the soak (build-asan/).
cmake -S "$root" --preset asan >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -L sanitize

# Clang: the game and every test built, the in-process tests run (build-clang/). The
# window tests drive the program from outside and ran on the GCC build above.
cmake -S "$root" --preset clang >/dev/null
cmake --build "$root/build-clang" -j"$jobs"
ctest --test-dir "$root/build-clang" --output-on-failure -LE window

# clang-tidy (.clang-tidy) over the sources of build-clang/.
bash "$root/scripts/check_tidy.sh"

# A short run of every fuzz target (clang, libFuzzer), about ten seconds each.
bash "$root/fuzz/run.sh" 10

# The release packages: built, checked, installed and removed, rebuilt for reproducibility.
bash "$root/scripts/package.sh"
bash "$root/tests/package/run.sh"
