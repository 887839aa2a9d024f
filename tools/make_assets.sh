#!/usr/bin/env bash
# Rebuilds the asset generator and rewrites Data/gfx, Data/sfx and Data/Level, plus the
# preview pictures in out/ (contact sheet and screen mock-ups, not committed) and the
# application icons in packaging/icons/ (tavrimo.ico for Windows among them; the build puts
# the 64 x 64 PNG into the program as the window's icon).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
build="$root/build-assets"
cmake -S "$root" --preset assets >/dev/null  # build-assets/, TAV_TOOLS=ON
cmake --build "$build" --target make_assets -j"$(nproc)"
"$build/tools/make_assets" "$root/Data" "$root/out" "$root/packaging/icons"
