#!/usr/bin/env bash
# A game as a player starts it: the title's demonstration fills its row, OK
# leads to the menu, the first menu button starts a game whose level-001
# targets land in their cells, a right click trashes the tile (the score
# changes) and the end-game button leaves for name entry.
#
#   game_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
gfx="$TW_GAME/Data/gfx"

# Pixels that differ between the same region of two screenshots.
region_changes() {
    local a=$1 b=$2 geometry=$3
    "$TW_CONVERT" "$a" -crop "$geometry" +repage -alpha off "PNG24:$TW_DIR/ra.png"
    "$TW_CONVERT" "$b" -crop "$geometry" +repage -alpha off "PNG24:$TW_DIR/rb.png"
    compare -metric AE "$TW_DIR/ra.png" "$TW_DIR/rb.png" null: 2>&1 | cut -d' ' -f1
}

# Share of non-white pixels in a region, in percent.
ink_percent() {
    local shot=$1 geometry=$2
    "$TW_CONVERT" "$shot" -crop "$geometry" +repage -alpha off -fuzz 3% -fill black +opaque white \
        -fill white -opaque white -colorspace gray -format '%[fx:100*(1-mean)]' info: | cut -d. -f1
}

tw_start
# --- Title: the demonstration places a tile every 1.5 s into row A (y 275..339).
row_a="512x64+192+275"
early=$(tw_shot title-early)
for i in $(seq 50); do  # 10 s at most: a few tiles
    sleep 0.2
    later=$(tw_shot title-mid-demo)
    changed=$(region_changes "$early" "$later" "$row_a")
    [ "${changed:-0}" -gt 2000 ] && break
done
tw_check "the demonstration row fills between two screenshots ($changed pixels changed)" \
    [ "${changed:-0}" -gt 2000 ]
tw_check "the instruction picture is shown" [ "$(ink_percent "$later" 700x200+98+60)" -gt 10 ]

# --- OK leads to the menu: its three buttons at y 192, 345, 499.
tw_click 448 720
tw_move 700 650
tw_wait_frame "menu: start button" "$gfx/XOk.png" 2 448 192
tw_wait_frame "menu: instructions button" "$gfx/XOk.png" 4 448 345
tw_wait_frame "menu: high-score button" "$gfx/XOk.png" 6 448 499
tw_shot menu >/dev/null

# --- The first button starts a game; level 001's two targets land in
# cells (4, 3) and (8, 3), centred at (320, 352) and (576, 352).
tw_click 448 192
tw_move 860 700
tw_frames 60 "the level's targets flying to their cells"  # 16 pixels a frame: some 20 frames
play=$(tw_shot play-level-one)
tw_check "target in cell (4, 3)" [ "$(ink_percent "$play" 48x48+296+328)" -gt 40 ]
tw_check "target in cell (8, 3)" [ "$(ink_percent "$play" 48x48+552+328)" -gt 40 ]
tw_check "cell (6, 3) between them is empty" [ "$(ink_percent "$play" 48x48+424+328)" -lt 5 ]
tw_check "the current tile waits at the top centre" [ "$(ink_percent "$play" 48x48+424+40)" -gt 40 ]
tw_wait_frame "trash button" "$gfx/Trash.png" 0 448 720

# --- A right click anywhere trashes the tile: the score text changes.
xdotool click 3
tw_settle "the right click"
trashed=$(tw_shot play-after-trash)
changed=$(region_changes "$play" "$trashed" "160x40+592+44")
tw_check "the score text changed after the right click ($changed pixels)" [ "${changed:-0}" -gt 20 ]

# Place a tile that matches: the targets' cells have neighbours; a joker or a
# match is not guaranteed, so only check the game still runs after a left click.
tw_click 384 352

# --- The end-game button (96, 32) leaves for name entry: the letter grid appears.
tw_click 96 32
tw_move 860 700
tw_wait_frame "name entry: letter tile A" "$gfx/TileSet.png" 0 340 345
tw_wait_frame "name entry: letter tile P" "$gfx/TileSet.png" 15 556 561
tw_key Escape
tw_expect_exit "Escape from name entry"
tw_finish
