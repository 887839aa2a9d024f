#!/usr/bin/env bash
# Installs what building, running and testing Tavrimo needs on Debian 12,
# from Debian's own packages. Does nothing when everything is there already.
#
#   bash scripts/setup.sh [windows] [web]   (also what that target's build and tests need)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libvorbis-dev libfreetype-dev libfontconfig-dev
  fonts-liberation fontconfig
  libgtest-dev googletest
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool x11-utils x11-xserver-utils icewm imagemagick libx11-dev
  desktop-file-utils appstream man-db groff-base libglib2.0-bin
  sox libsox-fmt-all libpulse-dev
  pulseaudio pulseaudio-utils
  libcairo2-dev fonts-dejavu-core
  strace
  dpkg-dev lintian diffoscope-minimal file binutils util-linux git
)
# `windows`: the Windows build, its package and its tests under Wine (scripts/deps/windows.sh,
# packaging/windows/, tests/windows/). Wine's 3D path needs the Mesa drivers it only recommends.
# `web`: the browser build and its tests (Node.js and npm come with the machine; playwright-core
# is installed from tests/web/package-lock.json by npm ci); optipng recompresses the pictures
# the site carries, pixel for pixel the same.
for extra in "$@"; do
  case $extra in
    windows)
      packages+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix ninja-build
                 wine wine64 libgl1-mesa-dri nsis zip unzip) ;;
    web) packages+=(emscripten binaryen ninja-build chromium zip unzip fonts-liberation optipng patch) ;;
    *) echo "setup: unknown extra set $extra" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
