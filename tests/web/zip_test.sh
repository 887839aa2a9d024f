#!/usr/bin/env bash
# The web release as a host would serve it: the zip unpacked into a folder of a static server,
# so the site is at a sub-path (/tavrimo-<version>-web/), and the game reaching its first
# frame there in Chromium. Every file the page asks for must come from the zip.
#
#   zip_test.sh <dist/tavrimo-<version>-web.zip>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=$(realpath "$1")
[ -f "$zip" ] || { echo "[zip_test] FAIL: no $zip"; exit 1; }
command -v chromium >/dev/null || { echo "[zip_test] FAIL: no chromium (bash scripts/setup.sh web)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$zip")
folder=$(basename "$zip" .zip)
[ -f "$work/$folder/index.html" ] || { echo "[zip_test] FAIL: no $folder/index.html in the zip"; exit 1; }
for f in LICENSE.txt LICENSE-font.txt manifest.webmanifest sw.js tavrimo.js tavrimo.wasm late.data late.js \
    pictures-1x.data pictures-2x.data pictures-late-1x.data pictures-late-2x.data; do
    [ -f "$work/$folder/$f" ] || { echo "[zip_test] FAIL: no $f in the zip"; exit 1; }
done
bash "$here/../../scripts/npm-ci.sh" "$here"
node "$here/zip_check.js" "$work" "$folder/"
