#!/usr/bin/env bash
# The menu and the high-score table look the same on Windows as on Linux: the Linux build
# and tavrimo.exe (under Wine, in the prefix tests/windows/run.sh made) run in turn on one X
# server from one game folder, and their screenshots are compared pixel for pixel.
#
#   screens_test.sh <tavrimo.exe> <linux tavrimo> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
exe=$1 linux=$2
TW_PROGRAM_NAME=tavrimo
tw_init "$linux" "$3" "$4"
cp "$exe" "$TW_GAME/tavrimo.exe"
gfx="$TW_GAME/Data/gfx"
wine_launch=("${TW_LAUNCH[@]}")

# shoot <target>: the title's OK, the menu, the high-score table; Escape.
shoot() {
    local target=$1
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
    tw_start
    tw_click 448 720
    tw_move 860 700
    tw_wait_frame "$target: menu shown" "$gfx/XOk.png" 6 448 499
    sleep 0.3
    tw_shot "$target-menu" >/dev/null
    tw_click 448 499
    tw_move 860 700
    tw_wait_frame "$target: high-score table shown" "$gfx/TileSet.png" 3 320 264
    sleep 0.3
    tw_shot "$target-scores" >/dev/null
    tw_key Escape
    tw_expect_exit "$target: Escape"
}

TW_LAUNCH=()
TW_PROGRAM=$TW_GAME/tavrimo
shoot linux
TW_LAUNCH=("${wine_launch[@]}")
TW_PROGRAM=$TW_GAME/tavrimo.exe
shoot windows

for screen in menu scores; do
    a="$TW_DIR/shots/linux-$screen.png" b="$TW_DIR/shots/windows-$screen.png"
    differing=$(compare -metric AE "$a" "$b" "$TW_DIR/shots/diff-$screen.png" 2>&1 | cut -d' ' -f1)
    tw_check "the $screen screen is the same on both ($differing pixels differ)" [ "$differing" = 0 ]
done
tw_finish
