#!/usr/bin/env bash
# Builds tavrimo.exe for 64-bit Windows (the windows preset, build-windows/), after the
# libraries (scripts/deps/windows.sh, which does nothing when they are built already).
#
#   bash scripts/build_windows.sh            -> build-windows/tavrimo.exe, with Data\ beside it
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$(bash "$root/scripts/deps/windows.sh" | tail -n1)
[ -f "$prefix/.complete" ] || { echo "build_windows: no libraries in $prefix" >&2; exit 1; }
TAV_DEPS_PREFIX=$prefix cmake -S "$root" --preset windows >/dev/null
cmake --build "$root/build-windows" -j"$(nproc)"
