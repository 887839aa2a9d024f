#!/usr/bin/env bash
# The Windows packages, called by scripts/package.sh (which exports SOURCE_DATE_EPOCH,
# LC_ALL=C, TZ=UTC and umask 022):
#   tavrimo-<version>-windows-x86_64.zip   the portable layout in one folder
#   tavrimo-<version>-setup.exe            the installer (NSIS)
#
#   bash packaging/windows/package.sh <dist folder>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(realpath "$1")
: "${SOURCE_DATE_EPOCH:?set by scripts/package.sh}"
build=$root/build-windows

"$root/scripts/setup.sh" windows
bash "$root/scripts/build_windows.sh"
# shellcheck source=/dev/null
source "$build/package.env"  # version
source "$root/scripts/deps/fetch.sh"

# The folder as a player unpacks it: the program, Data\ without a player's scores, the
# README and the licences (ours and those of the libraries inside the program).
name=tavrimo-$version-windows-x86_64
stage=$build/package
rm -rf "$stage"
mkdir -p "$stage/$name/licences"
cp "$build/tavrimo.exe" "$stage/$name/tavrimo.exe"
cp -r "$root/Data" "$stage/$name/Data"
rm -f "$stage/$name/Data/H.score" "$stage/$name/Data/OPT" "$stage/$name/Data/"*.new*
sed "s/@VERSION@/$version/" "$here/README.txt" >"$stage/$name/README.txt"
cp "$root/LICENSE" "$stage/$name/LICENSE.txt"
licence() {  # licence <-dev package> <file in its source> <name in the package>
    cp "$(tav_source_dir "$1")/$2" "$stage/$name/licences/$3"
}
licence libsdl2-dev LICENSE.txt SDL2.txt
licence libpng-dev LICENSE libpng.txt
licence zlib1g-dev LICENSE zlib.txt
licence libogg-dev COPYING libogg.txt
licence libvorbis-dev COPYING libvorbis.txt
licence libfreetype-dev docs/FTL.TXT FreeType.txt
# Text for Notepad and every other Windows reader: CRLF line ends.
find "$stage/$name" -maxdepth 2 -name '*.txt' -exec sed -i 's/\r*$/\r/' {} +

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
zip=$dist/$name.zip
rm -f "$zip"
(cd "$stage" && find "$name" -print | sort | zip -X -9 -q -@ "$zip")
echo "package: wrote $zip ($(stat -c %s "$zip") bytes)"

# ---- The installer: the same folder plus the marker that makes the game keep its scores in
# %APPDATA%\Tavrimo. Every file is named in the script, so uninstalling removes exactly those.
installed=$stage/installer/Tavrimo
mkdir -p "$installed"
cp -r "$stage/$name/." "$installed/"
printf 'This copy of Tavrimo was installed: the game keeps its scores and volume in\r\n%%APPDATA%%\\Tavrimo, never in this folder.\r\n' \
    >"$installed/tavrimo-installed.txt"
cp "$root/packaging/icons/tavrimo.ico" "$stage/installer/tavrimo.ico"
files=$stage/installer/files.nsh unfiles=$stage/installer/unfiles.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r -d '' dir; do
    rel=${dir#"$installed"}
    win=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR$win\"" >>"$files"
    while IFS= read -r -d '' file; do
        echo "File \"$file\"" >>"$files"
        echo "Delete \"\$INSTDIR$win\\${file##*/}\"" >>"$unfiles"
    done < <(find "$dir" -maxdepth 1 -type f -print0 | sort -z)
done < <(find "$installed" -type d -print0 | sort -z)
# Folders last, deepest first.
while IFS= read -r -d '' dir; do
    rel=${dir#"$installed"}
    [ -n "$rel" ] && echo "RMDir \"\$INSTDIR${rel//\//\\}\"" >>"$unfiles"
done < <(find "$installed" -mindepth 1 -type d -print0 | sort -rz)
echo 'SetOutPath "$INSTDIR"' >>"$files"
find "$stage/installer" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
size_kb=$(du -sk --apparent-size "$installed" | cut -f1)
setup=$dist/tavrimo-$version-setup.exe
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$installed" -DFILES="$files" \
    -DUNFILES="$unfiles" -DSIZE_KB="$size_kb" -DOUTFILE="$setup" "$here/tavrimo.nsi"
echo "package: wrote $setup ($(stat -c %s "$setup") bytes)"
