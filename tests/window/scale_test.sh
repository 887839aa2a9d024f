#!/usr/bin/env bash
# A desktop scaled to 200 % and 150 % (Xft.dpi 192 and 144 in the X resources, as desktops set
# them): the window is 1792 x 1536 and 1344 x 1152, drawn at the screen's own density, and a
# game is played there with clicks, through name entry into the table.
# At 200 % the pictures on the menu, the board and the table are the 2x pictures texel for
# pixel, and each screen shrunk to half is the 100 % screen, within the glyphs' rasterising;
# a stretched 100 % picture fails both. At 150 % each screen is close to the 200 % one shrunk
# (it is drawn at 200 % and filtered) and far from the 100 % one stretched.
#
#   scale_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v xrdb >/dev/null || { tw_log "skipped: xrdb is not installed"; exit $TW_SKIP; }
TW_SCREEN=2000x1700  # room for the window at 200 %
tw_init "$1" "$2" "$3"

SCALE=1  # screen pixels per game pixel of the running game
# Game pixels to window pixels: the centre of the game pixel.
at() { awk -v v="$1" -v s="$SCALE" 'BEGIN { printf "%d", v * s + s / 2 }'; }
tw_move() { xdotool mousemove --window "$TW_WINDOW" "$(at "$1")" "$(at "$2")"; }

# frame_at <what> <picture> <frame> <centre x> <centre y>: tw_wait_frame in game pixels, with
# the picture drawn for the running scale (Data/gfx-2x at 2).
frame_at() {
    local what=$1 name=$2 frame=$3 cx=$4 cy=$5
    if [ "$SCALE" = 2 ]; then
        # Cut as the 1x sheet is, in cells of 128 x 128.
        local columns=$(($(identify -format %w "$TW_GAME/Data/gfx-2x/$name") / 128))
        "$TW_CONVERT" "$TW_GAME/Data/gfx-2x/$name" \
            -crop "128x128+$(((frame % columns) * 128))+$(((frame / columns) * 128))" +repage \
            -background white -flatten -alpha off "PNG24:$TW_DIR/expected2x.png"
        local differing="" i shot
        for i in $(seq 25); do
            shot=$(tw_shot poll)
            differing=$(tw_differing "$shot" $((cx * 2 - 64)) $((cy * 2 - 64)) 128 128 \
                "$TW_DIR/expected2x.png")
            [ "$differing" = 0 ] && { tw_log "ok: $what (2x picture, texel for pixel)"; return 0; }
            sleep 0.2
        done
        cp "$shot" "$TW_DIR/shots/failed-$RANDOM.png"
        tw_fail "$what: not the 2x picture texel for pixel ($differing pixels differ)"
        return 1
    fi
    [ "$SCALE" = 1 ] && { tw_wait_frame "$what" "$TW_GAME/Data/gfx/$name" "$frame" "$cx" "$cy"; return; }
    sleep 1  # at a fractional scale the screens are compared whole afterwards
}

# play_game <tag>: the title's OK, the menu (shot), a game started, a tile placed and one
# binned, the game ended, CAB entered, the table (shot), back to the menu, Escape.
play_game() {
    local tag=$1 table="" p
    # A table of low scores, so that the game's (-20: one tile binned) comes first.
    for p in -50 -60 -70 -80 -90; do
        table+=$(printf '\\x05\\x00\\x00\\x00EEEEE\\x%02x\\xff\\xff\\xff' $((p & 255)))
    done
    printf "$table" >"$TW_GAME/Data/H.score"
    tw_start
    local WIDTH HEIGHT want_w want_h
    eval "$(xdotool getwindowgeometry --shell "$TW_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    want_w=$(awk -v s="$SCALE" 'BEGIN { print int(896 * s) }')
    want_h=$(awk -v s="$SCALE" 'BEGIN { print int(768 * s) }')
    tw_check "$tag: the window is $want_w x $want_h (is $WIDTH x $HEIGHT)" \
        [ "$WIDTH x $HEIGHT" = "$want_w x $want_h" ]
    tw_click 448 720
    tw_move 860 700
    frame_at "$tag: menu, start button" XOk.png 2 448 192
    frame_at "$tag: menu, high-score button" XOk.png 6 448 499
    cp "$(tw_shot "menu")" "$TW_DIR/menu-$tag.png"
    tw_click 448 192
    tw_move 860 700
    frame_at "$tag: play, the bin" Trash.png 0 448 720
    local before after
    before=$(tw_shot "play-$tag")
    xdotool click 3  # bins the tile: the score changes
    sleep 0.5
    after=$(tw_shot "play-binned-$tag")
    tw_check "$tag: a right click bins the tile (the score changes)" \
        [ "$(compare -metric AE "$before" "$after" null: 2>&1 | cut -d' ' -f1)" -gt 20 ]
    tw_click 96 32  # ends the game
    tw_move 860 700
    frame_at "$tag: name entry, letter A" TileSet.png 0 340 345
    tw_type_letter 2
    tw_type_letter 0
    tw_type_letter 1
    tw_click 448 720
    tw_move 860 700
    frame_at "$tag: the table's first place is C.." TileSet.png 2 384 192
    frame_at "$tag: the table's first place is ..B" TileSet.png 1 512 192
    # The game's own score varies (a binned joker pays): whited out for the comparisons.
    "$TW_CONVERT" "$(tw_shot "table")" -fill white \
        -draw "rectangle $(at 600),$(at 165) $(at 760),$(at 220)" "$TW_DIR/table-$tag.png"
    tw_click 448 720
    tw_move 860 700
    frame_at "$tag: back on the menu" XOk.png 6 448 499
    tw_key Escape
    tw_expect_exit "$tag: Escape"
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
}

# rmse <a> <b>: the root mean square difference of two pictures, 0..1.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

SCALE=1
TW_LAUNCH=(env TAVRIMO_SCALE=1)  # the player's setting wins over the desktop's
echo "Xft.dpi: 192" | xrdb -merge
play_game 100
TW_LAUNCH=()

SCALE=2
play_game 200
for screen in menu table; do
    "$TW_CONVERT" "$TW_DIR/$screen-200.png" -filter box -resize 50% "$TW_DIR/$screen-200-half.png"
    half=$(rmse "$TW_DIR/$screen-200-half.png" "$TW_DIR/$screen-100.png")
    # Stretched blocky or filtered, whichever is nearer.
    stretched=1
    for filter in point triangle; do
        "$TW_CONVERT" "$TW_DIR/$screen-100.png" -filter $filter -resize 200% "$TW_DIR/stretched.png"
        d=$(rmse "$TW_DIR/$screen-200.png" "$TW_DIR/stretched.png")
        below "$d" "$stretched" && stretched=$d
    done
    # Measured: menu 0.004 and 0.011, table 0.011 to 0.017 and 0.026.
    tw_check "$screen at 200 %, shrunk to half, is the 100 % screen (RMSE $half < 0.03)" \
        below "$half" 0.03
    tw_check "$screen at 200 % is not the 100 % screen stretched (RMSE $stretched > 0.006)" \
        below 0.006 "$stretched"
done

SCALE=1.5
echo "Xft.dpi: 144" | xrdb -merge
play_game 150
for screen in menu table; do
    "$TW_CONVERT" "$TW_DIR/$screen-200.png" -filter triangle -resize 75% "$TW_DIR/$screen-200-shrunk.png"
    "$TW_CONVERT" "$TW_DIR/$screen-100.png" -filter triangle -resize 150% "$TW_DIR/$screen-100-stretched.png"
    near=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-200-shrunk.png")
    far=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-100-stretched.png")
    # Measured: menu 0.002 against 0.008, table 0.006 against 0.022.
    tw_check "$screen at 150 % is the 200 % screen filtered, not the 100 % one stretched (RMSE $near < half of $far)" \
        below "$near" "$(awk -v f="$far" 'BEGIN { print f / 2 }')"
done
tw_finish
