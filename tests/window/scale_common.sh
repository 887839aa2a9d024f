# Shared steps of the tests of a scaled window (scale_test.sh, fit_test.sh): the game driven
# in game pixels whatever the window's size, and a game played through with clicks.
# Source after common.sh; set SCALE (screen pixels per game pixel) and define
# check_window <tag>, called once the window is there.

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
    check_window "$tag"
    # Under Wine the first frames of a large window come slowly, and a click among them can
    # be lost.
    [ -n "${TW_LAUNCH_WITH:-}" ] && sleep 2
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
    tw_check "$tag: the table's first name is CAB, as clicked" \
        [ "$(od -An -tx1 -N7 "$TW_GAME/Data/H.score" | tr -d ' \n')" = 03000000434142 ]
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
}

# rmse <a> <b>: the root mean square difference of two pictures, 0..1.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

