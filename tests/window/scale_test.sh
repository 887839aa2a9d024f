#!/usr/bin/env bash
# A desktop scaled to 200 % and 150 % (Xft.dpi 192 and 144 in the X resources, as desktops set
# them): the window is 1792 x 1536 and 1344 x 1152, drawn at the screen's own density, and a
# game is played there with clicks, through name entry into the table.
# At 200 % the pictures on the menu, the board and the table are the 2x pictures texel for
# pixel, and each screen shrunk to half is the 100 % screen, within the glyphs' rasterising;
# a stretched 100 % picture fails both. The table's text, looked at alone, is not the 100 %
# text stretched: its glyphs are rasterised for 200 %, and again so when a window at 100 % is
# taken to a denser screen. At 150 % each screen is close to the 200 % one shrunk (it is
# drawn at 200 % and filtered) and far from the 100 % one stretched.
#
# TW_SET_DPI names a command that sets the desktop's DPI for the games started after it (under
# Wine, tests/windows/set_dpi.sh: LogPixels); by default the X resources' Xft.dpi.
#
#   scale_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
set_xft_dpi() { echo "Xft.dpi: $1" | xrdb -merge; }
if [ -z "${TW_SET_DPI:-}" ]; then
    tw_need xrdb
fi
set_dpi() { ${TW_SET_DPI:-set_xft_dpi} "$1"; }
TW_SCREEN=2000x1700  # room for the window at 200 %
tw_init "$1" "$2" "$3"
# The desktop goes back to 100 % however the test ends: under Wine the setting stays in the
# prefix, which the tests after this one share.
trap 'set_dpi 96; tw_cleanup' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"

# The window's size for the running scale.
check_window() { check_size "$1"; }

SCALE=1
launcher=("${TW_LAUNCH[@]}")
TW_LAUNCH=(env TAVRIMO_SCALE=1 "${launcher[@]}")  # the player's setting wins over the desktop's
set_dpi 192
play_game 100
TW_LAUNCH=("${launcher[@]}")

SCALE=2
play_game 200
# Measured: menu 0.004 and 0.011, table 0.011 to 0.017 and 0.026.
for screen in menu table; do
    drawn_for_200 "the $screen" "$TW_DIR/$screen-200.png" "$TW_DIR/$screen-100.png" 0.03 0.006
done

# The table's text alone, its ranks and points (columns centred at 224 and 672, the first
# place's points whited out in the screens saved), side by side: in a whole screen the
# glyphs are a small part of what is compared.
# table_text <screen> <density> <out>
table_text() {
    local d=$2
    "$TW_CONVERT" "$1" \( -clone 0 -crop $((56 * d))x$((336 * d))+$((196 * d))+$((168 * d)) \) \
        \( -clone 0 -crop $((76 * d))x$((336 * d))+$((636 * d))+$((168 * d)) \) -delete 0 +repage \
        +append -alpha off "PNG24:$3"
}
# At 200 % the glyphs are rasterised for 200 %: shrunk to half they are close to the 100 %
# ones, and they are not the 100 % ones stretched.
table_text "$TW_DIR/table-100.png" 1 "$TW_DIR/text-100.png"
table_text "$TW_DIR/table-200.png" 2 "$TW_DIR/text-200.png"
# Measured: 0.027, and 0.044 (filtered) and 0.049 (blocky); the text missing at 200 % 0.096,
# three pixels off 0.12.
drawn_for_200 "the table's text" "$TW_DIR/text-200.png" "$TW_DIR/text-100.png" 0.05 0.02

# The window taken to a screen of twice the density (Linux: made 1792 x 1536 under it, with
# no window manager to hold it back): the pictures and glyphs are made again for 200 %, so
# the menu is the one a start at 200 % shows, not the 100 % one stretched, and so is the
# table's text, from the same score file, texel for pixel.
if [ -z "${TW_SET_DPI:-}" ]; then
    SCALE=1
    TW_LAUNCH=(env TAVRIMO_SCALE=1 "${launcher[@]}")
    cp "$TW_DIR/scores-200" "$TW_GAME/Data/H.score"
    tw_start
    check_window "before the move"
    tw_click 448 720
    tw_move 860 700
    frame_at "before the move: menu, start button" XOk.png 2 448 192
    xdotool windowmove "$TW_WINDOW" 0 0 windowsize "$TW_WINDOW" 1792 1536
    SCALE=2
    tw_move 860 700
    check_window "after the move"
    frame_at "after the move: menu, start button" XOk.png 2 448 192
    moved=$(rmse "$(tw_shot menu-moved)" "$TW_DIR/menu-200.png")
    tw_check "after the move: the menu is the one a start at 200 % shows (RMSE $moved < 0.003)" \
        below "$moved" 0.003
    tw_click 448 499
    tw_move 860 700
    frame_at "after the move: the table's first place is C.." TileSet.png 2 384 192
    table_text "$(tw_shot table-moved)" 2 "$TW_DIR/text-moved.png"
    table_text "$TW_DIR/table-200-shown.png" 2 "$TW_DIR/text-200-shown.png"
    differing=$(compare -metric AE -fuzz 2% "$TW_DIR/text-moved.png" "$TW_DIR/text-200-shown.png" null: 2>&1 |
        cut -d' ' -f1)
    tw_check "after the move: the table's ranks and points are the glyphs a start at 200 % draws, texel for pixel ($differing pixels differ)" \
        [ "$differing" = 0 ]
    tw_key Escape
    tw_expect_exit "after the move: Escape"
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
    TW_LAUNCH=("${launcher[@]}")
fi

SCALE=1.5
set_dpi 144
play_game 150
for screen in menu table; do
    filtered "$TW_DIR/$screen-200.png" 1344x1152 "$TW_DIR/$screen-200-shrunk.png"
    "$TW_CONVERT" "$TW_DIR/$screen-100.png" -filter triangle -resize 150% "$TW_DIR/$screen-100-stretched.png"
    near=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-200-shrunk.png")
    far=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-100-stretched.png")
    # Measured: menu 0.0003 against 0.008, table 0.0006 against 0.019.
    tw_check "$screen at 150 % is the 200 % screen filtered, not the 100 % one stretched (RMSE $near < half of $far)" \
        below "$near" "$(awk -v f="$far" 'BEGIN { print f / 2 }')"
done
tw_finish
