#!/usr/bin/env bash
# The site's glyph files (build-web/glyphs/, in tavrimo.data) against the desktop's FreeType:
# the same tool built natively (build/tests/tav_make_glyphs, the system's FreeType) makes each
# again from the same font, and the two must be the same bytes: the browser then draws every
# glyph at every density as the Linux build does, not only those the screens show.
#
#   bash tests/web/glyphs_check.sh <site build folder> <native tav_make_glyphs>
set -euo pipefail
web=$1
tool=$2
[ -x "$tool" ] || { echo "glyphs: no $tool (the Linux build)" >&2; exit 1; }
font=$(sed -n 's/^TAV_WEB_FONT:FILEPATH=//p' "$web/CMakeCache.txt")
[ -f "$font" ] || { echo "glyphs: the site's font '$font' is not here" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
files=("$web"/glyphs/*.glyphs)
[ -f "${files[0]}" ] || { echo "glyphs: the site has no glyph files in $web/glyphs" >&2; exit 1; }
failed=0
for site_file in "${files[@]}"; do
    name=$(basename "$site_file")
    # <font>-<size>px-<density>x.glyphs
    [[ $name =~ -([0-9]+)px-([0-9]+)x\.glyphs$ ]] || { echo "glyphs: $name: an unknown name" >&2; exit 1; }
    "$tool" "$font" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "$scratch/$name" >/dev/null
    if cmp -s "$site_file" "$scratch/$name"; then
        echo "glyphs: $name: the desktop's, byte for byte ($(stat -c %s "$site_file") bytes)"
    else
        echo "glyphs: $name differs from the desktop's FreeType's: $(cmp "$site_file" "$scratch/$name" 2>&1 | head -n 1)" >&2
        failed=1
    fi
done
exit "$failed"
