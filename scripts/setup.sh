#!/usr/bin/env bash
# Installs what building, running and testing Tavrimo needs on Debian 12 or 13, from
# Debian's own packages. Does nothing when everything is there already. Enough for a minimal
# system (`debootstrap --variant=minbase`), which has no chattr, ps or llvm-symbolizer.
#
#   bash scripts/setup.sh [windows] [web]   (also what that target's build and tests need)
set -euo pipefail

# The same names on both releases, each naming that release's own version: clang,
# clang-format and clang-tidy are 14 on Debian 12 and 19 on 13, and libclang-rt-dev brings
# that clang's runtimes (the fuzzer and the sanitizers; libclang-rt-14-dev on 12). llvm has
# llvm-symbolizer, which the fuzzing's leak suppression and the sanitizers' reports need;
# e2fsprogs has chattr, with which the fault tests make a folder immutable; procps has ps and
# pgrep, with which the Wayland and Wine tests find their processes; libxdamage-dev builds
# tav_frames, with which the window tests wait for the frames that answer their input.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libvorbis-dev libfreetype-dev libfontconfig-dev
  fonts-liberation fontconfig
  libgtest-dev googletest
  clang libclang-rt-dev clang-format clang-tidy llvm
  xvfb xauth xdotool x11-utils x11-xserver-utils icewm imagemagick libx11-dev libxdamage-dev
  desktop-file-utils appstream man-db groff-base libglib2.0-bin
  sox libsox-fmt-all libpulse-dev
  pulseaudio pulseaudio-utils
  libcairo2-dev fonts-dejavu-core
  strace e2fsprogs procps
  sway grim jq libwayland-dev
  dpkg-dev lintian diffoscope-minimal file binutils util-linux git
)
# What differs by release. On Debian 12 the test command also runs the build and its tests
# on Debian 13 (scripts/debian13.sh): debootstrap makes that root, ip brings up the loopback
# of its network namespace. On 13 the test command's own stages are that release's run.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case $release in
  bookworm) packages+=(debootstrap iproute2) ;;
  trixie) ;;
  *) echo "setup: this is not Debian 12 or 13 (${release:-no VERSION_CODENAME}); trying the same packages" >&2 ;;
esac

# `windows`: the Windows build, its package and its tests under Wine (scripts/deps/windows.sh,
# packaging/windows/, tests/windows/). Wine's 3D path needs the Mesa drivers it only recommends.
# `web`: the browser build and its tests; webp's cwebp makes the pictures the site carries into
# lossless WebP, and its dwebp checks them pixel for pixel. Closure Compiler and playwright-core come from the npm locks
# (scripts/npm-ci.sh), which pin releases that run on Debian's own Node.js 18. A machine
# without Node.js gets Debian's nodejs and npm; one that has its own (on the PATH) keeps it,
# and its npm with it.
for extra in "$@"; do
  case $extra in
    windows)
      packages+=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix ninja-build
                 wine wine64 libgl1-mesa-dri nsis zip unzip) ;;
    web)
      packages+=(emscripten binaryen ninja-build chromium zip unzip fonts-liberation webp patch)
      if ! command -v node >/dev/null; then
        packages+=(nodejs npm)
      elif ! command -v npm >/dev/null; then
        # Debian's own Node.js (which emscripten brings) without its npm gets it; Debian's npm
        # would take the place of a Node.js from elsewhere, which brings its own npm.
        node=$(readlink -f "$(command -v node)")
        if [ "$(dpkg-query -S "$node" 2>/dev/null)" != "nodejs: $node" ] ||
           ! dpkg-query -W -f='${Version}' nodejs | grep -q dfsg; then
          echo "setup: the Node.js at $node has no npm beside it; install its own" >&2
          exit 1
        fi
        packages+=(npm)
      fi ;;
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

# Two set-ups at once (another checkout, a second CI on the machine) would meet at apt's locks,
# and apt-get update fails at once on a lock another holds: the second waits here for the
# first to end (30 minutes at most), then looks again at what is missing. flock -o keeps the
# lock from the daemons that a package's installation may start.
if [ -z "${TAV_SETUP_LOCKED:-}" ]; then
  lock=/run/lock/tavrimo-setup.lock
  [ -d /run/lock ] || lock=/tmp/tavrimo-setup.lock
  flock -n "$lock" true || echo "setup: waiting for another set-up to end ($lock)"
  status=0
  TAV_SETUP_LOCKED=1 flock -o -w 1800 -E 75 "$lock" bash "$0" "$@" || status=$?
  [ $status -ne 75 ] || echo "setup: another set-up held $lock for 30 minutes" >&2
  exit $status
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
