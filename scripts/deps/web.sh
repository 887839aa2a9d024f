#!/usr/bin/env bash
# Builds the libraries for the browser (SDL2, which the game links; zlib, libogg, libvorbis and
# FreeType, which the build's Node tools link) as static libraries with Emscripten, from Debian's source packages of the
# versions the Linux build uses, into $TAV_DEPS_CACHE/web-<key>/ (include/, lib/,
# lib/pkgconfig/). The key covers the sources, the compiler, this script and the toolchain
# files, so a machine builds it once; when that prefix is complete this does nothing.
# Each library is built from a copy in a scratch folder: the unpacked sources stay untouched
# (SDL's copy gets web-sdl2/canvas-size.patch and the shaders.patch of its series, 2.26 on
# Debian 12 and 2.32 on 13, whose renderers differ where it applies).
# Source paths in the libraries (SDL's assertion messages) are kept relative to the sources.
#
#   bash scripts/deps/web.sh            -> builds if needed, prints the prefix on its last line
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/deps/fetch.sh
source "$here/fetch.sh"

command -v emcc >/dev/null || { echo "deps: emcc is missing (bash scripts/setup.sh web)" >&2; exit 1; }
tav_fetch_sources

# SDL's series (2.26, 2.32), whose folder in web-sdl2/ holds its renderer's patch.
read -r _ sdl_version < <(tav_source_of libsdl2-dev)
sdl_series=$(tav_upstream_version "$sdl_version" | cut -d. -f1,2)
shaders_patch=$here/web-sdl2/$sdl_series/shaders.patch
[ -f "$shaders_patch" ] || {
    echo "deps: no web-sdl2/$sdl_series/shaders.patch for SDL $sdl_version (see docs/building.md)" >&2
    exit 1
}

# One build at a time per machine: a second caller waits here, then finds the prefix complete.
mkdir -p "$TAV_DEPS_CACHE"
exec 9>"$TAV_DEPS_CACHE/web.lock"
flock 9

toolchain=$root/cmake/web/toolchain.cmake
key=$({
    tav_sources_key
    emcc --version | head -n 1
    cat "$here/web.sh" "$here/web-sdl2/CMakeLists.txt" "$here/web-sdl2/config.h" \
        "$here/web-sdl2/canvas-size.patch" \
        "$shaders_patch" "$toolchain" "$root/cmake/web/node.sh"
} | sha256sum | cut -c1-16)
prefix=$TAV_DEPS_CACHE/web-$key
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

jobs=${TAV_DEPS_JOBS:-$(nproc)}
scratch=$(mktemp -d "$TAV_DEPS_CACHE/.web-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
export NODE_PATH=/usr/share/nodejs
start=$(date +%s)

# A private copy of one library's source, named after its folder.
copy_of() {
    local src
    src=$(tav_source_dir "$1")
    cp -a "$src" "$scratch/"
    echo "$scratch/$(basename "$src")"
}

# Configures, builds and installs one CMake project into the prefix. Built for size (-Os):
# every byte of the libraries is downloaded on the game's first visit. C flags of its own
# for one library in $extra_cflags.
cmake_build() {
    local src=$1 build=$2
    shift 2
    cmake -S "$src" -B "$build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="-ffile-prefix-map=$scratch/= -ffile-prefix-map=$TAV_DEPS_SRC/= ${extra_cflags:-}" \
        "$@" >"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
    cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
    cmake --install "$build" >>"$build.log" 2>&1
}

echo "deps: zlib" >&2
zlib=$(copy_of zlib1g-dev)
(
    cd "$zlib"
    CFLAGS=-Os emconfigure ./configure --static --prefix="$prefix" >"$scratch/zlib.log" 2>&1
    emmake make -j "$jobs" libz.a >>"$scratch/zlib.log" 2>&1
    emmake make install >>"$scratch/zlib.log" 2>&1
) || { tail -n 40 "$scratch/zlib.log" >&2; exit 1; }

echo "deps: libogg" >&2
# libogg asks CMake for the sizes of its integer types, which CMake cannot read from a
# WebAssembly build; they are those of wasm32: 2, 4 and 8 bytes, long 4.
sizes=()
for pair in INT16:2 UINT16:2 U_INT16:2 INT32:4 UINT32:4 U_INT32:4 INT64:8 SHORT:2 INT:4 LONG:4 \
    LONG_LONG:8; do
    sizes+=("-DHAVE_${pair%:*}_SIZE=TRUE" "-D${pair%:*}_SIZE=${pair#*:}")
done
cmake_build "$(copy_of libogg-dev)" "$scratch/ogg" -DINSTALL_DOCS=OFF "${sizes[@]}"

echo "deps: libvorbis" >&2
cmake_build "$(copy_of libvorbis-dev)" "$scratch/vorbis" \
    -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"

echo "deps: FreeType" >&2
# Only what the game's TrueType font needs: the TrueType driver and its tables, the smooth
# renderer and the auto-hinter. The other font formats' drivers stay out. The program itself
# has no FreeType: the glyph file tool (tools/make_glyphs.cpp) runs it under Node as the site
# is built, and its glyphs must be the desktop's. FreeType's smooth renderer flattens curves
# one way on x86-64 and arm64 (where SSE2 or 64 bits are the CPU's) and another way elsewhere,
# which moves a glyph's coverage by a level here and there: with SSE2 (Emscripten's, in
# WebAssembly's SIMD, which Node has) it takes the desktops' way.
freetype=$(copy_of libfreetype-dev)
cat >"$freetype/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
extra_cflags="-msimd128 -msse2" cmake_build "$freetype" "$scratch/freetype" \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

echo "deps: SDL2" >&2
# SDL's browser video driver sizes the canvas to 1 x 1 and back to learn whether the page's
# style sizes it, and sets its size even when it has it already; with WebGL on the canvas each
# change waits for the browser's GPU process. The patch measures a 1 x 1 copy of the canvas
# instead, and leaves a canvas that has its size alone.
sdl=$(copy_of libsdl2-dev)
patch -s -p1 --fuzz=0 -d "$sdl" <"$here/web-sdl2/canvas-size.patch"
# Its OpenGL ES renderer compiled all seven of its shaders as it started and asked after each
# whether it compiled; in the browser each question waits its turn in the GPU process, behind
# the work that process does for the whole page, and the game's first frame needs three of
# them. The patch compiles those three as the renderer starts (solid colours, RGBA textures),
# asks after them only when a program made of them fails to link (then compiling again what
# failed, as before), compiles the others when first drawn with, and leaves out the external
# images WebGL has not got.
patch -s -p1 --fuzz=0 -d "$sdl" <"$shaders_patch"
cmake_build "$here/web-sdl2" "$scratch/sdl2" -DSDL_SOURCE_DIR="$sdl"

echo "deps: built in $(($(date +%s) - start)) s" >&2
touch "$prefix/.complete"
echo "$prefix"
