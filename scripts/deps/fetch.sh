#!/usr/bin/env bash
# Fetches and unpacks Debian's own source packages of the libraries the game links
# (the versions the Linux build uses, read from the installed -dev packages) into the
# dependency cache, for the Windows and web builds to build from. Sourced by the
# per-target scripts beside it; never copies anything into the checkout.
#
#   source scripts/deps/fetch.sh; tav_fetch_sources    -> $TAV_DEPS_SRC/<package>-<version>/
set -euo pipefail

TAV_DEPS_CACHE=${TAV_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrimo-deps}
TAV_DEPS_SRC=$TAV_DEPS_CACHE/src

# The -dev package of each library, in build order.
TAV_DEPS_DEV=(zlib1g-dev libpng-dev libogg-dev libvorbis-dev libfreetype-dev libsdl2-dev)

tav_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# "<source package> <version>" of an installed -dev package.
tav_source_of() {
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"
}

# The version without its epoch, as it appears in folder names.
tav_plain_version() { echo "${1#*:}"; }

# The upstream part of a version: no epoch, no Debian revision.
tav_upstream_version() { local v=${1#*:}; echo "${v%-*}"; }

# A deb-src entry for each archive the machine takes packages from, when it has none: from
# Debian's own list, debian.sources (deb822, what an installed system has), or else the
# one-line entries of sources.list (what debootstrap writes).
tav_ensure_deb_src() {
    if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 0
    fi
    local list=/etc/apt/sources.list.d/debian.sources
    if [ -f "$list" ]; then
        echo "deps: adding deb-src entries for the machine's Debian archives ($list)" >&2
        sed -e 's/^Types: deb$/Types: deb-src/' "$list" |
            tav_as_root tee /etc/apt/sources.list.d/tavrimo-deb-src.sources >/dev/null
    elif grep -qsE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
        echo "deps: adding deb-src entries for the machine's Debian archives (/etc/apt/sources.list)" >&2
        sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list |
            tav_as_root tee /etc/apt/sources.list.d/tavrimo-deb-src.list >/dev/null
    else
        echo "deps: no $list nor deb entry in /etc/apt/sources.list to take a deb-src entry from" >&2
        return 1
    fi
    tav_as_root apt-get update -q >/dev/null
}

# Downloads the source package <pkg> at <version> into the current folder; when the archive
# no longer has that revision (the machine's -dev package predates a security update), the
# newest revision of the same upstream version that the archive serves.
tav_download_source() {
    local pkg=$1 version=$2 candidate
    apt-get source --download-only -q "$pkg=$version" >/dev/null 2>&1 && return 0
    for candidate in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -Vru); do
        [ "$(tav_upstream_version "$candidate")" = "$(tav_upstream_version "$version")" ] || continue
        if apt-get source --download-only -q "$pkg=$candidate" >/dev/null 2>&1; then
            echo "deps: $pkg $version is gone from the archive; took $candidate" >&2
            return 0
        fi
        rm -f ./*
    done
    echo "deps: the archive serves no source of $pkg $(tav_upstream_version "$version")" >&2
    return 1
}

# $TAV_DEPS_SRC/<package>-<upstream version>/ for every library, with the exact Debian
# version unpacked in its .version file.
tav_fetch_sources() {
    mkdir -p "$TAV_DEPS_SRC"
    # One fetch at a time: the Windows and web builds may start together on a new machine.
    (
        flock 9
        tav_fetch_sources_locked
    ) 9>"$TAV_DEPS_SRC/.lock"
}

tav_fetch_sources_locked() {
    local dev pkg version folder work
    for dev in "${TAV_DEPS_DEV[@]}"; do
        read -r pkg version < <(tav_source_of "$dev")
        folder=$TAV_DEPS_SRC/$pkg-$(tav_upstream_version "$version")
        [ -f "$folder/.version" ] && continue
        tav_ensure_deb_src
        work=$(mktemp -d "$TAV_DEPS_SRC/.fetch.XXXXXX")
        chmod 0755 "$work"  # apt's download user must be able to write there
        echo "deps: fetching $pkg $version" >&2
        (cd "$work" && tav_download_source "$pkg" "$version")
        rm -rf "$folder"
        (cd "$work" && dpkg-source --no-check -x ./*.dsc "$folder" >/dev/null)
        sed -n 's/^Version: //p' "$work"/*.dsc >"$folder/.version"
        rm -rf "$work"
        rm -f "$TAV_DEPS_SRC"/*.tar.* # the original tarballs dpkg-source leaves beside it
    done
}

# The source folder of one -dev package's library.
tav_source_dir() {
    local pkg version
    read -r pkg version < <(tav_source_of "$1")
    echo "$TAV_DEPS_SRC/$pkg-$(tav_upstream_version "$version")"
}

# A key for the sources in the cache: each package and the exact version unpacked.
tav_sources_key() {
    local dev dir
    for dev in "${TAV_DEPS_DEV[@]}"; do
        dir=$(tav_source_dir "$dev")
        echo "$(basename "$dir") $(cat "$dir/.version")"
    done | sha256sum | cut -c1-16
}
