#!/usr/bin/env bash
# The desktop files as they are installed, checked by the tools desktops and software
# centres use: desktop-file-validate on the desktop entry, appstreamcli on the metainfo
# (strict: infos and warnings fail too), man --warnings on the compressed manual page;
# then the names that tie them together (application id, launchable, icon name, binary)
# and the icon theme's pictures at their stated sizes. Skips (77) when a tool is missing.
#
#   validate_test.sh <desktop entry> <metainfo> <tavrimo.6.gz> <hicolor icon folder>
set -uo pipefail
desktop=$1 metainfo=$2 manpage=$3 icons=$4
name=$(basename "$0" .sh)
failures=0
log() { echo "[$name] $*"; }
fail() {
    log "FAIL: $*"
    failures=$((failures + 1))
}
check() {  # check "what" command... : passes when the command succeeds
    local what=$1
    shift
    if "$@"; then log "ok: $what"; else fail "$what"; fi
}

for tool in desktop-file-validate appstreamcli man identify gzip; do
    if ! command -v "$tool" >/dev/null; then
        log "skipped: $tool is not installed"
        exit 77
    fi
done

# --- The validators; their whole output goes into the test log -------------------
out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
[ -n "$out" ] && sed 's/^/    /' <<<"$out"
check "desktop-file-validate passes" [ "$status" -eq 0 ]
check "desktop-file-validate has no error or warning" \
    bash -c '! grep -qiE "error|warning" <<<"$1"' _ "$out"

out=$(appstreamcli validate --no-net --strict --pedantic --explain "$metainfo" 2>&1)
status=$?
sed 's/^/    /' <<<"$out"
check "appstreamcli validate --no-net --strict passes" [ "$status" -eq 0 ]

out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -n "$out" ] && sed 's/^/    /' <<<"$out"
check "man --warnings prints nothing" [ -z "$out" ]
page=$(gzip -dc "$manpage")
check "the manual page is compressed without name or time" \
    bash -c '[ "$(od -An -tx1 -j3 -N5 "$1" | tr -d " \n")" = "0000000000" ]' _ "$manpage"
check "the manual page has every field filled in" bash -c '! grep -q "@" <<<"$1"' _ "$page"
check "the manual page is section 6" grep -q '^\.TH TAVRIMO 6 ' <<<"$page"

# --- One application id for everything -------------------------------------------
entry_key() { sed -n "s/^$1=//p" "$desktop"; }
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
check "the desktop entry is named after the id ($id)" [ "$(basename "$desktop")" = "$id.desktop" ]
check "the metainfo is named after the id" [ "$(basename "$metainfo")" = "$id.metainfo.xml" ]
check "the metainfo launches that desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "the icon is named after the id" [ "$(entry_key Icon)" = "$id" ]
check "the entry runs the binary the metainfo provides" \
    grep -q "<binary>$(entry_key Exec)</binary>" "$metainfo"
check "the entry names the window class" [ -n "$(entry_key StartupWMClass)" ]
check "the release has a version and a date" \
    grep -qE '<release version="[0-9]+\.[0-9]+\.[0-9]+" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$metainfo"

# --- The icon theme's pictures ---------------------------------------------------
for size in 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/$id.png"
    check "icon $size: a ${size} x ${size} PNG with alpha" \
        grep -qE "^PNG ${size}x${size} (True|Blend)\$" <<<"$(identify -format '%m %wx%h %A' "$png")"
done
svg="$icons/scalable/apps/$id.svg"
check "scalable icon: an SVG document" grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' "$svg"

if [ "$failures" -gt 0 ]; then
    log "$failures check(s) failed"
    exit 1
fi
log "all checks passed"
