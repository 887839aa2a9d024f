# Shared steps of the tests of a scaled window (scale_test.sh, fit_test.sh): the game driven
# in game pixels whatever the window's size, and a game played through with clicks.
# Source after common.sh; set SCALE (screen pixels per game pixel) and define
# check_window <tag>, called once the window is there.

SCALE=1  # screen pixels per game pixel of the running game
# Game pixels to window pixels: the centre of the game pixel.
at() { awk -v v="$1" -v s="$SCALE" 'BEGIN { printf "%d", v * s + s / 2 }'; }
tw_move() { xdotool mousemove --window "$TW_WINDOW" "$(at "$1")" "$(at "$2")"; }

# drawn_scale: the whole scale the running game draws its frames at, the next one at or above
# SCALE (a fractional scale is drawn at it and filtered down to the window); its pictures are
# Data/gfx at 1, Data/gfx-2x at 2.
drawn_scale() { awk -v s="$SCALE" 'BEGIN { d = int(s); if (d < s - 1e-3) d++; print d < 1 ? 1 : d }'; }

# filtered <picture> <width>x<height> <out>: the picture resized as the game's linear filter
# draws its frame into a window of that size: each pixel taken between the four nearest.
filtered() {
    "$TW_CONVERT" "$1" -interpolate bilinear -interpolative-resize "$2!" -alpha off "PNG24:$3"
}

# frame_picture <picture> <frame> <density> <out>: frame n of a sheet (cells of 64 x 64 game
# pixels) as the game shows it on white, from the pictures of that density.
frame_picture() {
    local name=$1 frame=$2 density=$3 out=$4
    if [ "$density" = 1 ]; then
        tw_expected_frame "$TW_GAME/Data/gfx/$name" "$frame" "$out"
        return
    fi
    local sheet="$TW_GAME/Data/gfx-${density}x/$name" cell=$((64 * density))
    local columns=$(($(identify -format %w "$sheet") / cell))
    "$TW_CONVERT" "$sheet" \
        -crop "${cell}x$cell+$(((frame % columns) * cell))+$(((frame / columns) * cell))" +repage \
        -background white -flatten -alpha off "PNG24:$out"
}

# frame_at <what> <picture> <frame> <centre x> <centre y>: tw_wait_frame in game pixels, with
# the picture drawn for the running scale (Data/gfx-2x at 2). At a fractional scale the frame
# is drawn at the next whole scale and filtered to the window: what is waited for is the
# picture's inner part (away from what the filter blends in from around it) as it shows once
# the picture, alone on a white frame, is filtered so.
frame_at() {
    local what=$1 name=$2 frame=$3 cx=$4 cy=$5
    [ "$SCALE" = 1 ] && { tw_wait_frame "$what" "$TW_GAME/Data/gfx/$name" "$frame" "$cx" "$cy"; return; }
    local density picture="$TW_DIR/expected-frame.png" expected="$TW_DIR/expected-region.png"
    density=$(drawn_scale)
    frame_picture "$name" "$frame" "$density" "$picture"
    local region="" how x y w h differing="" i shot
    if [ "$SCALE" = 2 ]; then
        how="2x picture, texel for pixel"
        region="$((cx * 2 - 64)) $((cy * 2 - 64)) 128 128"
        expected=$picture
    else
        how="the picture filtered to the window"
    fi
    for i in $(seq 25); do
        shot=$(tw_shot poll)
        [ -n "$region" ] || region=$(filtered_frame "$shot" "$picture" "$density" "$cx" "$cy" "$expected")
        read -r x y w h <<<"$region"
        differing=$(tw_differing "$shot" "$x" "$y" "$w" "$h" "$expected")
        [ "$differing" = 0 ] && { tw_log "ok: $what ($how)"; return 0; }
        sleep 0.2
    done
    cp "$shot" "$TW_DIR/shots/failed-$RANDOM.png"
    tw_fail "$what: not $how ($differing pixels differ)"
    return 1
}

# filtered_frame <shot> <picture> <density> <centre x> <centre y> <out>: what a window of the
# shot's size shows of the picture (drawn at that density, centred there in game pixels) two
# game pixels in from its edges, once the frame is filtered to the window; written to out,
# and where it is printed: x y width height.
filtered_frame() {
    local shot=$1 picture=$2 density=$3 cx=$4 cy=$5 out=$6 size screen="$TW_DIR/expected-screen.png"
    size=$(identify -format %wx%h "$shot")
    "$TW_CONVERT" -size $((896 * density))x$((768 * density)) xc:white "$picture" \
        -geometry +$(((cx - 32) * density))+$(((cy - 32) * density)) -composite "PNG24:$screen"
    filtered "$screen" "$size" "$screen"
    local box
    box=$(awk -v w="${size%x*}" -v h="${size#*x}" -v cx="$cx" -v cy="$cy" 'BEGIN {
        fx = w / 896; fy = h / 768
        l = int((cx - 30) * fx) + 1; t = int((cy - 30) * fy) + 1
        printf "%d %d %d %d", l, t, int((cx + 30) * fx) - l, int((cy + 30) * fy) - t }')
    read -r x y w h <<<"$box"
    "$TW_CONVERT" "$screen" -crop "${w}x$h+$x+$y" +repage -alpha off "PNG24:$out"
    echo "$box"
}

# check_size <tag>: the window is the drawing area's 896 x 768 times SCALE, in whole pixels.
check_size() {
    local WIDTH HEIGHT want_w want_h
    eval "$(xdotool getwindowgeometry --shell "$TW_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    want_w=$(awk -v s="$SCALE" 'BEGIN { print int(896 * s) }')
    want_h=$(awk -v s="$SCALE" 'BEGIN { print int(768 * s) }')
    tw_check "$1: the window is $want_w x $want_h (is $WIDTH x $HEIGHT)" \
        [ "$WIDTH x $HEIGHT" = "$want_w x $want_h" ]
}

# play_game <tag>: the title's OK, the menu (shot), a game started, its first tile binned
# with a right click, the game ended, CAB entered, the table (shot), back to the menu,
# Escape; the table written holds the bin's points.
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
    # The tile to bin pays 100 if it is the joker, whose colour changes every frame, and
    # costs 20 if not: any other tile stands still at the top centre once the level's targets
    # have flown out from under it (16 pixels a frame, some 20 frames). The tile's middle,
    # where nothing under it shows through, is compared in shots some frames apart: still
    # once, and it is not the joker.
    local points="" first second changed i
    first=$(tw_shot "play-$tag")
    for i in $(seq 24); do
        tw_settle "the look at the tile to bin"
        second=$(tw_shot "play-$tag-$i")
        changed=$(region_changed "$first" "$second" 428 44 40 40)
        [ "$changed" = 0 ] && { points=-20; break; }
        first=$second
    done
    tw_log "$tag: the tile to bin is ${points:+not }the joker (last look: $changed pixels changed)"
    xdotool click 3  # bins the tile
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
    cp "$(tw_shot "table")" "$TW_DIR/table-$tag-shown.png"
    "$TW_CONVERT" "$TW_DIR/table-$tag-shown.png" -fill white \
        -draw "rectangle $(at 600),$(at 165) $(at 760),$(at 220)" "$TW_DIR/table-$tag.png"
    tw_click 448 720
    tw_move 860 700
    frame_at "$tag: back on the menu" XOk.png 6 448 499
    tw_key Escape
    tw_expect_exit "$tag: Escape"
    tw_check "$tag: the table's first name is CAB, as clicked" \
        [ "$(od -An -tx1 -N7 "$TW_GAME/Data/H.score" | tr -d ' \n')" = 03000000434142 ]
    # The game's score is the bin's alone: CAB first with it, then the old table's first four.
    local table expected
    table=$(tw_score_table "$TW_GAME/Data/H.score")
    expected=$(printf '%s\n' "CAB ${points:-100}" "EEEEE -50" "EEEEE -60" "EEEEE -70" "EEEEE -80")
    tw_check "$tag: a right click binned the tile: the table is CAB ${points:-100}, then -50 to -80 (is $(echo $table))" \
        [ "$table" = "$expected" ]
    cp "$TW_GAME/Data/H.score" "$TW_DIR/scores-$tag"
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
}

# region_changed <a> <b> <x> <y> <w> <h>: pixels of a region (in game pixels) that differ
# between two screenshots by more than blending's rounding.
region_changed() {
    local x y w h
    x=$(at "$3") y=$(at "$4") w=$(($(at $(($3 + $5))) - $(at "$3"))) h=$(($(at $(($4 + $6))) - $(at "$4")))
    "$TW_CONVERT" "$2" -crop "${w}x$h+$x+$y" +repage -alpha off "PNG24:$TW_DIR/region-b.png"
    tw_differing "$1" "$x" "$y" "$w" "$h" "$TW_DIR/region-b.png"
}

# rmse <a> <b>: the root mean square difference of two pictures, 0..1.
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# drawn_for_200 <what> <at 200 %> <at 100 %> <half limit> <stretched limit>: the 200 % picture
# is drawn for 200 %: shrunk to half it is within the first limit of the 100 % one, and the
# 100 % one stretched, blocky or filtered (whichever is nearer), is further than the second.
drawn_for_200() {
    local what=$1 at200=$2 at100=$3 halfLimit=$4 stretchLimit=$5 half stretched=1 filter d
    "$TW_CONVERT" "$at200" -filter box -resize 50% "$TW_DIR/half.png"
    half=$(rmse "$TW_DIR/half.png" "$at100")
    for filter in point triangle; do
        "$TW_CONVERT" "$at100" -filter $filter -resize 200% "$TW_DIR/stretched.png"
        d=$(rmse "$at200" "$TW_DIR/stretched.png")
        below "$d" "$stretched" && stretched=$d
    done
    tw_check "$what at 200 %, shrunk to half, is the 100 % one (RMSE $half < $halfLimit)" \
        below "$half" "$halfLimit"
    tw_check "$what at 200 % is not the 100 % one stretched (RMSE $stretched > $stretchLimit)" \
        below "$stretchLimit" "$stretched"
}

