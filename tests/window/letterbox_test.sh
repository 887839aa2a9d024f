#!/usr/bin/env bash
# A window the window manager gives another shape, as a tiling window manager does
# (xdotool windowsize, with no window manager to hold the window to its size): the frame keeps
# its shape in the largest box that fits, centred between plain black margins, and the pointer
# goes through the same box.
# At 1400 x 700 the menu in its 816 x 700 box is the 896 x 768 window's menu brought to that
# size, not that menu stretched over the window; a click in the margin where the stretched
# picture had the exit button does nothing; a click in the centre of a board cell places the
# tile there. At 1792 x 1600 the box is 1792 x 1536, twice the frame: the 2x pictures are
# shown texel for pixel, with a 32-pixel margin above and below.
#
#   letterbox_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
TW_SCREEN=2000x1700  # room for the window at twice its size
tw_init "$1" "$2" "$3"
source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/letterbox_common.sh"

# resize <w> <h>: the window made that size in the screen's corner (all of it on the screen), as a
# window manager would; the game follows.
resize() {
    local WIDTH HEIGHT i
    xdotool windowmove "$TW_WINDOW" 0 0 windowsize "$TW_WINDOW" "$1" "$2"
    for i in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$TW_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
        [ "$WIDTH x $HEIGHT" = "$1 x $2" ] && break
        sleep 0.1
    done
    tw_check "the window is $1 x $2 (is $WIDTH x $HEIGHT)" [ "$WIDTH x $HEIGHT" = "$1 x $2" ]
    set_box "$1" "$2"
    tw_log "the frame's box: ${BOX_W} x $BOX_H at ($BOX_X, $BOX_Y)"
    # The frame that reads the new size marks the view changed; the next one is drawn for it.
    tw_frames 4 "the window made $1 x $2"
}

# The cell's centre region (48 x 48 game pixels) of a box shot, in the box's pixels.
cell_region() {
    local cx=$1 cy=$2
    echo "$(calc "int(48 * $SCALE)")x$(calc "int(48 * $SCALE)")+$(calc "int(($cx - 24) * $SCALE)")+$(calc "int(($cy - 24) * $SCALE)")" |
        sed 's/\.000000//g'
}
changed_pixels() {  # changed_pixels <shot a> <shot b> <geometry>
    "$TW_CONVERT" "$1" -crop "$3" +repage -alpha off "PNG24:$TW_DIR/ra.png"
    "$TW_CONVERT" "$2" -crop "$3" +repage -alpha off "PNG24:$TW_DIR/rb.png"
    compare -metric AE -fuzz 5% "$TW_DIR/ra.png" "$TW_DIR/rb.png" null: 2>&1 | cut -d' ' -f1
}

# --- The window as asked for: the menu at 100 %, the picture the others are held to.
tw_start
set_box 896 768
tw_click 448 720
tw_move 860 700
frame_at "896 x 768: menu, start button" XOk.png 2 448 192
cp "$(tw_shot menu-896)" "$TW_DIR/menu-100.png"

# --- 1400 x 700, as a tiling window manager gives it.
resize 1400 700
shot=$(window_shot menu-1400)
cp "$shot" "$TW_DIR/menu-1400x700.png"
looks_boxed "1400 x 700: the menu" "$shot" "$TW_DIR/menu-100.png"
margins_plain "1400 x 700" "$shot"

# Where a stretched picture had the exit button (32, 32), the margin: a click there is outside
# the drawing area, and the game goes on, on its menu.
xdotool mousemove --window "$TW_WINDOW" $((32 * 1400 / 896)) $((32 * 700 / 768))
tw_settle "the move into the margin"
xdotool click 1
tw_settle "the click in the margin"
tw_check "1400 x 700: a click in the margin beside the exit button does not end the game" \
    kill -0 "$TW_GAME_PID"
kill -0 "$TW_GAME_PID" 2>/dev/null || tw_finish
tw_move 860 700
after=$(tw_shot menu-after-margin-click)
tw_check "1400 x 700: and leaves the menu as it was (RMSE $(rmse "$after" "$TW_DIR/boxed.png") < 0.005)" \
    below "$(rmse "$after" "$TW_DIR/boxed.png")" 0.005

# A game: level 1 has targets in cells (4, 3) and (8, 3); cell (5, 3), centred at (384, 352),
# takes a tile that matches the one beside it. The tile offered is drawn at random: one that
# does not match is binned (a right click) and the next one tried.
tw_click 448 192
tw_move 860 700
# Level 001's targets fly to cells (4, 3) and (8, 3), 16 pixels a frame: some 20 frames.
tw_frames 60 "the level's targets flying to their cells"
empty=$(tw_shot play-empty)
cell5=$(cell_region 384 352) cell6=$(cell_region 448 352)
placed=""
for try in $(seq 40); do
    tw_click 384 352
    tw_move 860 700
    tw_frames 40 "the tile flying to its cell"  # some 300 pixels, 16 a frame
    now=$(tw_shot play-try)
    if [ "$(changed_pixels "$empty" "$now" "$cell5")" -gt 500 ]; then placed=$try; break; fi
    xdotool click 3
    tw_settle "the right click that bins the tile"
done
cp "$now" "$TW_DIR/play-placed.png"
tw_check "1400 x 700: a click in the centre of cell (5, 3) places the tile there (try ${placed:-none of 40})" \
    [ -n "$placed" ]
tw_check "1400 x 700: and not in cell (6, 3) beside it" \
    [ "$(changed_pixels "$empty" "$now" "$cell6")" -lt 50 ]

# --- 1792 x 1600: twice the frame fits exactly, with room to spare below.
resize 1792 1600
frame_at "1792 x 1600: the bin" Trash.png 0 448 720
frame_at "1792 x 1600: the end-game button" XOk.png 0 96 32
margins_plain "1792 x 1600" "$(window_shot play-1792x1600)"
tw_key Escape
tw_expect_exit "Escape"
tw_finish
