#!/usr/bin/env bash
# The browser tests of the built site (build-web/site/, scripts/web.sh): playwright-core from
# the lock file (npm ci, no browser download; Debian's chromium), the site's glyph files
# against the Linux build's FreeType (glyphs_check.sh), the Linux build's screens
# taken under Xvfb at 100 % and 200 % when build/ has the program, then tests/web/run.js (the
# tests themselves are in tests/web/cases/, a file a topic; what they share in helpers.js).
#
#   bash tests/web/run.sh            # after scripts/web.sh (and the GCC build, for the screens)
# TAV_WEB_TESTS=<regex> runs the tests whose names match; the pictures go to build-web/tests/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tests/web
out=$root/build-web/tests
[ -f "$root/build-web/site/tavrimo.wasm" ] || { echo "web tests: no build (bash scripts/web.sh)" >&2; exit 1; }
command -v chromium >/dev/null || { echo "web tests: no chromium (bash scripts/setup.sh web)" >&2; exit 1; }

bash "$root/scripts/npm-ci.sh" "$here"

rm -rf "$out"
mkdir -p "$out"
# The screens are compared with the Linux build's: without it the comparisons cannot be made.
[ -x "$root/build/tavrimo" ] && [ -x "$root/build/tests/tav_send_close" ] ||
    { echo "web tests: no Linux build in build/ to compare the screens with (cmake --preset default)" >&2; exit 1; }
# The site's glyph files, every glyph at every density, against the desktop's FreeType.
bash "$here/glyphs_check.sh" "$root/build-web" "$root/build/tests/tav_make_glyphs"
bash "$here/linux_screens.sh" "$root/build/tavrimo" "$root/Data" \
    "$root/build/tests/tav_send_close" "$out/linux"
bash "$here/linux_screens.sh" "$root/build/tavrimo" "$root/Data" \
    "$root/build/tests/tav_send_close" "$out/linux-2x" 2
node "$here/run.js" "$root/build-web/site" "$out" "$out/linux" "$out/linux-2x"
