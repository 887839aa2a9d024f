#!/usr/bin/env bash
# Builds the libraries the game links (zlib, libpng, libogg, libvorbis, FreeType, SDL2) as
# static MinGW-w64 libraries from Debian's own source packages, into
#   $TAV_DEPS_CACHE/windows-<key>/
# where <key> covers the source versions, our toolchain file and this script. Does nothing
# when that prefix is already complete. Prints the prefix on its last line.
#
#   bash scripts/deps/windows.sh            (TAV_DEPS_JOBS=n for the build's parallel jobs)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64.cmake
# shellcheck source=fetch.sh
source "$here/fetch.sh"

for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix cmake ninja; do
    command -v "$tool" >/dev/null || {
        echo "windows deps: $tool is missing (bash scripts/setup.sh windows)" >&2
        exit 1
    }
done

tav_fetch_sources

# One build at a time per machine: a second caller waits here, then finds the prefix complete.
mkdir -p "$TAV_DEPS_CACHE"
exec 9>"$TAV_DEPS_CACHE/windows.lock"
flock 9

key=$({ tav_sources_key; sha256sum <"$toolchain"; sha256sum <"${BASH_SOURCE[0]}"; } |
    sha256sum | cut -c1-16)
prefix=$TAV_DEPS_CACHE/windows-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$TAV_DEPS_CACHE/windows-build-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
jobs=${TAV_DEPS_JOBS:-$(nproc)}
# The same bytes from any build folder: no build paths in the libraries.
flags="-O2 -ffile-prefix-map=$TAV_DEPS_SRC=deps -ffile-prefix-map=$work=deps"

# configure_build <name> <source folder> [cmake options...]: configures, builds and installs
# one library into the prefix, out of its source tree.
configure_build() {
    local name=$1 src=$2
    shift 2
    echo "windows deps: building $name" >&2
    nice -n 10 cmake -S "$src" -B "$work/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTAV_DEPS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; return 1; }
}
build_install() {
    local name=$1
    nice -n 10 cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
        nice -n 10 cmake --install "$work/$name" >>"$work/$name.log" 2>&1 ||
        { tail -30 "$work/$name.log" >&2; return 1; }
}

# zlib: its CMake file renames zconf.h in the source tree for an out-of-tree build, so it
# builds from a copy; only the static library (Debian's source has no win32/ resources).
cp -a "$(tav_source_dir zlib1g-dev)" "$work/zlib-src"
configure_build zlib "$work/zlib-src"
nice -n 10 cmake --build "$work/zlib" -j "$jobs" --target zlibstatic >>"$work/zlib.log" 2>&1 ||
    { tail -30 "$work/zlib.log" >&2; exit 1; }
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
cp "$work/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
cp "$work/zlib/zconf.h" "$work/zlib-src/zlib.h" "$prefix/include/"
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$prefix/include/zlib.h")
cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $zlib_version
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC

configure_build libpng "$(tav_source_dir libpng-dev)" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build_install libpng

configure_build libogg "$(tav_source_dir libogg-dev)" -DINSTALL_DOCS=OFF
build_install libogg

configure_build libvorbis "$(tav_source_dir libvorbis-dev)" -DOGG_ROOT="$prefix"
build_install libvorbis

configure_build freetype "$(tav_source_dir libfreetype-dev)" -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=OFF \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build_install freetype

configure_build sdl2 "$(tav_source_dir libsdl2-dev)" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
build_install sdl2

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
