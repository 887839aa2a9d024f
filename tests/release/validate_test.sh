#!/usr/bin/env bash
# The desktop files as they are installed, checked by the tools desktops and software
# centres use: desktop-file-validate on the desktop entry (hints tw_fail too), appstreamcli on the metainfo
# (strict: infos and warnings tw_fail too, but for the one finding each AppStream release is
# allowed below), man --warnings on the compressed manual page;
# then the names that tie them together (application id, launchable, icon name, binary)
# the icon theme's pictures at their stated sizes; and the build installed into a temporary
# prefix, where each file must land in its place and appstreamcli validate-tree must find
# them together. A missing tool is a failure (scripts/setup.sh installs them).
#
#   validate_test.sh <desktop entry> <metainfo> <tavrimo.6.gz> <hicolor icon folder> <build>
set -uo pipefail
desktop=$1 metainfo=$2 manpage=$3 icons=$4 build=$5
# The checks and their report, as in the window tests.
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"

tw_need desktop-file-validate appstreamcli man identify gzip cmake

# appstreamcli's findings, one per line as "SEVERITY TAG [ARGUMENT]" (E, W and I: the strict
# ones; pedantic advice is left out), each file's validator output read from stdin.
appstream_findings() { sed -nE 's/^ *([EWI]): [^ ]+: (.*)$/\1 \2/p'; }
# What a release's validator may report that the metainfo cannot mend, each with its reason.
# The metainfo is written for AppStream 1.0, whose <developer> block replaced developer_name.
case $(appstreamcli --version | sed -n 's/^AppStream version: //p') in
    0.*) allowed=("I unknown-tag developer") ;;  # 0.16 predates the <developer> block
    *) allowed=("W url-homepage-missing") ;;     # the game has no public homepage to name
esac
# appstream_passes <status> <output>: the validator passed, or it failed on allowed findings only.
appstream_passes() {
    local status=$1 findings finding
    findings=$(appstream_findings <<<"$2")
    [ "$status" -eq 0 ] && return 0
    [ -n "$findings" ] || return 1  # a failure that names no finding: the tool itself failed
    while read -r finding; do
        printf '%s\n' "${allowed[@]}" | grep -qxF "$finding" || return 1
    done <<<"$findings"
}

# --- The validators; their whole output goes into the test tw_log -------------------
out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
[ -n "$out" ] && sed 's/^/    /' <<<"$out"
tw_check "desktop-file-validate passes" [ "$status" -eq 0 ]
tw_check "desktop-file-validate prints no error, warning or hint" [ -z "$out" ]

out=$(appstreamcli validate --no-net --strict --pedantic --explain "$metainfo" 2>&1)
status=$?
sed 's/^/    /' <<<"$out"
tw_check "appstreamcli validate --no-net --strict passes (allowed here: ${allowed[*]})" \
    appstream_passes "$status" "$out"

out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -n "$out" ] && sed 's/^/    /' <<<"$out"
tw_check "man --warnings prints nothing" [ -z "$out" ]
page=$(gzip -dc "$manpage")
tw_check "the manual page is compressed without name or time" \
    bash -c '[ "$(od -An -tx1 -j3 -N5 "$1" | tr -d " \n")" = "0000000000" ]' _ "$manpage"
tw_check "the manual page has every field filled in" bash -c '! grep -q "@" <<<"$1"' _ "$page"
tw_check "the manual page is section 6" grep -q '^\.TH TAVRIMO 6 ' <<<"$page"

# --- One application id for everything -------------------------------------------
entry_key() { sed -n "s/^$1=//p" "$desktop"; }
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
tw_check "the desktop entry is named after the id ($id)" [ "$(basename "$desktop")" = "$id.desktop" ]
tw_check "the metainfo is named after the id" [ "$(basename "$metainfo")" = "$id.metainfo.xml" ]
tw_check "the metainfo launches that desktop entry" \
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
tw_check "the icon is named after the id" [ "$(entry_key Icon)" = "$id" ]
tw_check "the entry runs the binary the metainfo provides" \
    grep -q "<binary>$(entry_key Exec)</binary>" "$metainfo"
tw_check "the entry names the window class" [ -n "$(entry_key StartupWMClass)" ]
tw_check "the release has a version and a date" \
    grep -qE '<release version="[0-9]+\.[0-9]+\.[0-9]+" date="[0-9]{4}-[0-9]{2}-[0-9]{2}"' "$metainfo"

# --- The icon theme's pictures ---------------------------------------------------
for size in 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/$id.png"
    tw_check "icon $size: a ${size} x ${size} PNG with alpha" \
        grep -qE "^PNG ${size}x${size} (True|Blend)\$" <<<"$(identify -format '%m %wx%h %A' "$png")"
done
svg="$icons/scalable/apps/$id.svg"
tw_check "scalable icon: an SVG document" grep -q '^<svg xmlns="http://www.w3.org/2000/svg"' "$svg"

# --- Installed where desktops and software centres look for them ---------------------
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-release.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
if cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
    for file in applications/$id.desktop metainfo/$id.metainfo.xml man/man6/tavrimo.6.gz \
        icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
        icons/hicolor/scalable/apps/$id.svg; do
        tw_check "installed: share/$file" [ -f "$prefix/share/$file" ]
    done
    out=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1)
    status=$?
    sed 's/^/    /' <<<"$out"
    tw_check "appstreamcli validate-tree --no-net --strict passes (allowed here: ${allowed[*]})" \
        appstream_passes "$status" "$out"
else
    sed 's/^/    /' "$prefix/install.log"
    tw_fail "cmake --install into a temporary prefix"
fi

tw_finish
