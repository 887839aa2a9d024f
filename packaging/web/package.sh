#!/usr/bin/env bash
# The web release: dist/tavrimo-<version>-web.zip, the static site of build-web/site/ (the page,
# the program, its data, the manifest, the service worker, the icons and the licences) in one
# folder, ready to unpack onto any static host, at any path. Run by scripts/package.sh, which
# sets SOURCE_DATE_EPOCH, LC_ALL=C, TZ=UTC and umask 022: every entry has that date, entries
# are sorted, and zip's extra fields (owners, other times) are left out, so two builds of one
# commit give the same bytes.
#
#   bash packaging/web/package.sh <dist folder>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dist=$(realpath "$1")
: "${SOURCE_DATE_EPOCH:?set by scripts/package.sh}"

bash "$root/scripts/setup.sh" web
bash "$root/scripts/web.sh"
# shellcheck source=/dev/null
source "$root/build-web/package.env"  # version
name=tavrimo-$version-web

stage=$(mktemp -d "$root/build-web/package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -r "$root/build-web/site" "$stage/$name"
find "$stage/$name" -type f -exec chmod 0644 {} +
find "$stage/$name" -type d -exec chmod 0755 {} +
find "$stage/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

rm -f "$dist/$name.zip"
(cd "$stage" && find "$name" -type f | sort | zip -q -X -D -9 "$dist/$name.zip" -@)
echo "package: $dist/$name.zip"
