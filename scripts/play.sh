#!/usr/bin/env bash
# Builds Tavrimo and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" --preset default >/dev/null  # build/, as in CMakePresets.json
cmake --build "$root/build" --target tavrimo -j"$(nproc)"
exec "$root/build/tavrimo"
