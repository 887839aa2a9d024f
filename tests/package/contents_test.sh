#!/usr/bin/env bash
# What the two packages hold, checked without installing them: lintian finds
# no error in the Debian package (its warnings are printed); every path
# belongs to root with plain modes; the program is stripped and names no
# folder of the machine it was built on; the control fields, the copyright
# file and the changelog are what Debian expects; the md5sums match.
#
#   contents_test.sh <.deb> <source folder it was built from>
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
deb=$(realpath "$1")
source_dir=$(realpath "$2")
[ -f "$deb" ] || { tw_log "no package at $1"; exit 1; }
tw_need lintian dpkg-deb file strings
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-contents.XXXXXX")
trap 'rm -rf "$work"' EXIT

lint=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null)
[ -n "$lint" ] && sed 's/^/    lintian: /' <<<"$lint"
tw_check "lintian reports no errors" [ -z "$(grep '^E:' <<<"$lint")" ]

listing=$(dpkg-deb -c "$deb")
tw_check "every path belongs to root/root" [ -z "$(awk '$2 != "root/root"' <<<"$listing")" ]
tw_check "folders 0755, files 0644, programs 0755 only in usr/games" \
    [ -z "$(awk '!($1 == "drwxr-xr-x" || $1 == "-rw-r--r--" ||
                  ($1 == "-rwxr-xr-x" && $6 ~ /^\.\/usr\/games\//))' <<<"$listing")" ]
tw_check "nothing outside /usr" [ -z "$(awk '$6 !~ /^\.\/(usr\/.*)?$/' <<<"$listing")" ]
tw_check "no score table or options in the package" \
    [ -z "$(awk '$6 ~ /\/(H\.score|OPT)$/' <<<"$listing")" ]

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
program=$work/root/usr/games/tavrimo
tw_check "the program is stripped" grep -q ', stripped' <<<"$(file -b "$program")"
tw_check "the program names no folder it was built in ($source_dir)" \
    [ -z "$(strings -a "$program" | grep -F -e "$source_dir" -e build-release)" ]
tw_check "the md5sums match the files" \
    bash -c 'cd "$1" && md5sum --quiet -c "$2"' sh "$work/root" "$work/control/md5sums"
entry=$work/root/usr/share/applications/org.tavrimo.Tavrimo.desktop
tw_check "the desktop entry starts tavrimo from the PATH" grep -qx 'Exec=tavrimo' "$entry"

field() { dpkg-deb -f "$deb" "$1"; }
tw_check "Depends names the SDL2 library with a version" \
    grep -q 'libsdl2-2.0-0 (>= ' <<<"$(field Depends)"
tw_check "Recommends fonts-liberation" [ "$(field Recommends)" = fonts-liberation ]
tw_check "Section games" [ "$(field Section)" = games ]
tw_check "Maintainer is the Tavrimo developers" \
    grep -q '^Tavrimo developers <' <<<"$(field Maintainer)"
tw_check "Installed-Size is near the unpacked size" \
    [ $(( $(field Installed-Size) - $(du -sk --apparent-size "$work/root" | cut -f1) )) -lt 64 ]

doc=$work/root/usr/share/doc/tavrimo
dep5='https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
tw_check "the copyright file is machine-readable" grep -qxF "Format: $dep5" "$doc/copyright"
tw_check "the copyright file notes the DejaVu glyphs" grep -q 'DejaVu' "$doc/copyright"
tw_check "the changelog is gzip without a name or timestamp" \
    [ "$(od -An -tx1 -j3 -N5 "$doc/changelog.gz" | tr -d ' ')" = 0000000000 ]
tw_check "the changelog's entry is this version" \
    grep -q "^tavrimo ($(field Version)) " <<<"$(zcat "$doc/changelog.gz")"
tw_finish
