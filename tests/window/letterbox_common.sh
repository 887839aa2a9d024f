# Shared steps of the tests of a window of another shape than the game's (letterbox_test.sh,
# fullscreen_test.sh): the frame's box in the window, the pointer and the screenshots through
# it, and a look at the margins. Source after common.sh and scale_common.sh.

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# Where the game's frame is in the window, in window pixels: the largest box of 896 x 768's
# shape, centred; the whole window when that is within a pixel of it.
BOX_X=0 BOX_Y=0 BOX_W=896 BOX_H=768 WIN_W=896 WIN_H=768
set_box() {
    WIN_W=$1 WIN_H=$2
    if [ $((WIN_W * 768)) -le $((WIN_H * 896)) ]; then
        BOX_W=$WIN_W BOX_H=$((WIN_W * 768 / 896))
    else
        BOX_H=$WIN_H BOX_W=$((WIN_H * 896 / 768))
    fi
    if [ $((WIN_W - BOX_W)) -le 1 ] && [ $((WIN_H - BOX_H)) -le 1 ]; then
        BOX_W=$WIN_W BOX_H=$WIN_H
    fi
    BOX_X=$(((WIN_W - BOX_W) / 2)) BOX_Y=$(((WIN_H - BOX_H) / 2))
    SCALE=$(calc "$BOX_W / 896")
    [ "$BOX_W" = 1792 ] && SCALE=2
    [ "$BOX_W" = 896 ] && SCALE=1
}

# Game pixels to window pixels through the box (scale_common.sh drives the game with these).
tw_move() {
    xdotool mousemove --window "$TW_WINDOW" "$(calc "int($BOX_X + ($1 + 0.5) * $BOX_W / 896)")" \
        "$(calc "int($BOX_Y + ($2 + 0.5) * $BOX_H / 768)")"
}
# The whole window; tw_shot the frame's box of it, which frame_at looks into.
window_shot() {
    local file="$TW_DIR/shots/$1-window.png"
    import -window "$TW_WINDOW" "$file" 2>/dev/null
    echo "$file"
}
tw_shot() {
    local whole file="$TW_DIR/shots/$1.png"
    whole=$(window_shot "$1")
    "$TW_CONVERT" "$whole" -crop "${BOX_W}x$BOX_H+$BOX_X+$BOX_Y" +repage "$file"
    echo "$file"
}

# margins_plain <tag> <window shot>: every pixel of the margins, two pixels off the box (its
# filtered edge may reach one), is black.
margins_plain() {
    local tag=$1 shot=$2 parts=() part colours
    if [ "$BOX_X" -gt 2 ]; then
        parts+=("$((BOX_X - 2))x$WIN_H+0+0" "$((WIN_W - BOX_X - BOX_W - 2))x$WIN_H+$((BOX_X + BOX_W + 2))+0")
    fi
    if [ "$BOX_Y" -gt 2 ]; then
        parts+=("${WIN_W}x$((BOX_Y - 2))+0+0" "${WIN_W}x$((WIN_H - BOX_Y - BOX_H - 2))+0+$((BOX_Y + BOX_H + 2))")
    fi
    for part in "${parts[@]}"; do
        colours=$("$TW_CONVERT" "$shot" -crop "$part" +repage -alpha off -unique-colors -depth 8 txt:- |
            grep -v '^#' | awk '{ print $3 }')
        tw_check "$tag: the margin $part is plain black ($(wc -l <<<"$colours") colour(s): $(head -n3 <<<"$colours" | tr '\n' ' '))" \
            [ "$colours" = "#000000" ]
    done
}


# looks_boxed <what> <window shot> <the screen in a window of the size asked for>: the box of
# the shot is that screen brought to the box's size (leaving it in $TW_DIR/boxed.png), and,
# where the window is larger than the box, the shot is not that screen stretched over it.
looks_boxed() {
    local what=$1 shot=$2 reference=$3 near far
    "$TW_CONVERT" "$shot" -crop "${BOX_W}x$BOX_H+$BOX_X+$BOX_Y" +repage "$TW_DIR/boxed.png"
    "$TW_CONVERT" "$reference" -filter triangle -resize "${BOX_W}x$BOX_H!" "$TW_DIR/ref-boxed.png"
    "$TW_CONVERT" "$reference" -filter triangle -resize "${WIN_W}x$WIN_H!" "$TW_DIR/ref-stretched.png"
    near=$(rmse "$TW_DIR/boxed.png" "$TW_DIR/ref-boxed.png")
    far=$(rmse "$shot" "$TW_DIR/ref-stretched.png")
    tw_check "$what in its ${BOX_W} x $BOX_H box is the window's own at that size (RMSE $near < 0.03)" \
        below "$near" 0.03
    # A window that is the box itself has nothing to be stretched over.
    if [ "$BOX_W x $BOX_H" = "$WIN_W x $WIN_H" ]; then
        tw_log "$what: the window is the box itself"
        return
    fi
    tw_check "$what is not stretched over the window (RMSE $near < half of $far)" \
        below "$near" "$(calc "$far / 2")"
}
