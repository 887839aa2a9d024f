#!/usr/bin/env bash
# Builds the release packages of Tavrimo into dist/, for each target named (all when none is):
#   linux:   tavrimo_<version>_amd64.deb               the installed layout, for dpkg/apt
#            tavrimo-<version>-linux-x86_64.tar.gz     the portable layout in one folder
#   windows: tavrimo-<version>-windows-x86_64.zip and tavrimo-<version>-setup.exe
#   web:     tavrimo-<version>-web.zip, the static site
#   each target other than linux: packaging/<target>/package.sh, which writes its files to dist/.
# All are reproducible: every timestamp is the last commit's date (SOURCE_DATE_EPOCH),
# entries are sorted, owners are root, no build path is kept.
#
#   bash scripts/package.sh [target...]   (TAV_PACKAGE_BUILD=<dir> picks another Linux build folder)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAV_PACKAGE_BUILD:-$root/build-release}
dist=$root/dist
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux windows web)
for target in "${targets[@]}"; do
    [ "$target" = linux ] || [ -f "$root/packaging/$target/package.sh" ] ||
        { echo "package: no target $target" >&2; exit 2; }
done
"$root/scripts/setup.sh"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
export LC_ALL=C TZ=UTC
umask 022
mkdir -p "$dist"

for target in "${targets[@]}"; do
    [ "$target" = linux ] || bash "$root/packaging/$target/package.sh" "$dist"
done
[[ " ${targets[*]} " == *" linux "* ]] || exit 0

# ---- Linux
maintainer="Tavrimo developers <tavrimo@example.org>"

# The release preset (CMakePresets.json): Release, hardened, no tests or benchmarks.
cmake -S "$root" --preset release -B "$build" >/dev/null
cmake --build "$build" -j2  # everything the install needs (tests and benchmarks are off)
# shellcheck source=/dev/null
source "$build/package.env"  # version, release_date
mkdir -p "$dist"

# Every file and folder of a tree: modes 0755 for folders and programs, 0644 for
# the rest, ELF files stripped the way Debian strips them, the same mtime for all.
normalise_tree() {
    local tree=$1 f
    while IFS= read -r -d '' f; do
        if [ "$(head -c4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then
            strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"
        fi
        if [ -x "$f" ]; then chmod 0755 "$f"; else chmod 0644 "$f"; fi
    done < <(find "$tree" -type f -print0)
    find "$tree" -type d -exec chmod 0755 {} +
    find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# ---- The Debian package: what `cmake --install` puts under /usr, plus the
# package's own documents and control files.
stage=$build/deb-root
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
if [ ! -x "$stage/usr/games/tavrimo" ]; then
    echo "package: the install put no usr/games/tavrimo" >&2
    exit 1
fi
doc=$stage/usr/share/doc/tavrimo
mkdir -p "$doc"
cp "$root/packaging/deb/copyright" "$doc/copyright"
# A native package: its one changelog is changelog.gz.
sed -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@DATE@/$(date -R -u -d "$release_date")/" "$root/packaging/deb/changelog" |
    gzip -9n >"$doc/changelog.gz"
normalise_tree "$stage"

# Dependencies from the libraries the stripped program links against.
shlibs=$build/shlibdeps
mkdir -p "$shlibs/debian"
printf 'Source: tavrimo\n\nPackage: tavrimo\nArchitecture: amd64\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$stage/usr/games/tavrimo" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

# Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and 1 per folder.
installed_size=$(find "$stage/usr" \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1\n' \) |
    awk '{ total += int(($1 + 1023) / 1024) } END { print total }')

mkdir -p "$stage/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    "$root/packaging/deb/control" >"$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0755 "$stage/DEBIAN"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
touch -h -d "@$SOURCE_DATE_EPOCH" "$stage/DEBIAN" "$stage/DEBIAN/"*
deb=$dist/tavrimo_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$stage" "$deb" >/dev/null

# ---- The portable archive: the program with Data/ beside it, as in the build folder,
# without a player's score table or options.
name=tavrimo-$version-linux-x86_64
portable=$build/portable
rm -rf "$portable"
mkdir -p "$portable/$name"
cp "$build/tavrimo" "$portable/$name/tavrimo"
cp -r "$root/Data" "$portable/$name/Data"
rm -f "$portable/$name/Data/H.score" "$portable/$name/Data/OPT" "$portable/$name/Data/"*.new
[ -f "$root/LICENSE" ] && cp "$root/LICENSE" "$portable/$name/LICENSE"
normalise_tree "$portable"
tar=$dist/$name.tar.gz
tar -C "$portable" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"$tar"

echo "package: wrote $deb ($(stat -c %s "$deb") bytes, installed $installed_size KiB)"
echo "package: wrote $tar ($(stat -c %s "$tar") bytes)"
