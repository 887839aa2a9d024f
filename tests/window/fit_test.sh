#!/usr/bin/env bash
# A laptop screen of 1366 x 768 with a window manager and its panel (IceWM): the window with
# its frame opens inside the work area, at the largest size that fits, aspect kept, and a game
# is played there with clicks, through name entry into the table. The game draws its frames at
# 100 % and filters them down to the window: each screen is the 100 % one filtered so, not
# cropped, shifted or drawn at another size. The 100 % screens come from the same game played
# first on a taller screen with no window manager, where the window is 896 x 768 (under Wine
# a window has a frame of its own even then), before the screen becomes the laptop's.
#
#   fit_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_need icewm xprop xwininfo xrandr
TW_SCREEN=1366x900
tw_init "$1" "$2" "$3"
source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"

SCALE=1
check_window() { check_size "$1"; }
play_game 100

# The laptop's screen: the X server's one output switched to 1366 x 768, and a new Wine
# session, which reads the screen's size when it starts.
xrandr --newmode laptop 85.25 1366 1440 1576 1784 768 771 781 798 &&
    xrandr --addmode screen laptop && xrandr --output screen --mode laptop
screen=$(xwininfo -root | awk '/^  Width/ { w = $NF } /^  Height/ { h = $NF } END { print w " x " h }')
tw_check "the screen is now 1366 x 768 (is $screen)" [ "$screen" = "1366 x 768" ]
[ -n "${TW_LAUNCH_RESET:-}" ] && $TW_LAUNCH_RESET

# The window manager, with a home of its own; it ends with the X server.
mkdir -p "$TW_DIR/home"
HOME="$TW_DIR/home" icewm >"$TW_DIR/icewm.log" 2>&1 &
workarea=""
for i in $(seq 50); do
    workarea=$(xprop -root _NET_WORKAREA 2>/dev/null | grep -o '= .*' | tr -d '=,' | cut -d' ' -f2-5)
    [ -n "$workarea" ] && break
    sleep 0.1
done
[ -n "$workarea" ] || { tw_fail "the window manager gave no work area"; tw_finish; }
read -r area_x area_y area_w area_h <<<"$workarea"
tw_log "work area ${area_w} x $area_h at ($area_x, $area_y)"
tw_check "the panel takes room: the work area is smaller than the screen" [ "$area_h" -lt 768 ]

# The window and its frame inside the work area, the drawing area's aspect kept; SCALE
# follows the window's size.
check_window() {
    local extents="" x y w h left right top bottom
    for i in $(seq 30); do
        extents=$(xprop -id "$TW_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '= .*' | tr -d '=,')
        [ -n "$extents" ] && break
        sleep 0.1
    done
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    sleep 0.5  # the game fits itself once it knows the frame
    x=$(xwininfo -id "$TW_WINDOW" | awk '/Absolute upper-left X/ { print $NF }')
    y=$(xwininfo -id "$TW_WINDOW" | awk '/Absolute upper-left Y/ { print $NF }')
    w=$(xwininfo -id "$TW_WINDOW" | awk '/Width/ { print $NF }')
    h=$(xwininfo -id "$TW_WINDOW" | awk '/Height/ { print $NF }')
    tw_log "$1: window $w x $h at ($x, $y), frame $left $right $top $bottom"
    tw_check "$1: the frame is known" [ "$top" -gt 0 ]
    tw_check "$1: the window and its frame are inside the work area" \
        test $((x - left)) -ge "$area_x" -a $((y - top)) -ge "$area_y" \
        -a $((x + w + right)) -le $((area_x + area_w)) -a $((y + h + bottom)) -le $((area_y + area_h))
    tw_check "$1: it fills the work area's height (within a pixel)" \
        [ $((y + h + bottom)) -ge $((area_y + area_h - 1)) ]
    tw_check "$1: the aspect is the drawing area's (within a pixel)" \
        [ $(((w * 768 - h * 896) / 896)) -eq 0 ]
    SCALE=$(awk -v w="$w" 'BEGIN { print w / 896 }')
}

play_game fit
read -r width height < <(identify -format '%w %h' "$TW_DIR/menu-fit.png")
for screen in menu table; do
    filtered "$TW_DIR/$screen-100.png" "${width}x$height" "$TW_DIR/$screen-100-filtered.png"
    d=$(rmse "$TW_DIR/$screen-fit.png" "$TW_DIR/$screen-100-filtered.png")
    # Measured: menu 0.0004, table 0.0008; the 100 % frame drawn into the window cropped
    # 0.07 and 0.18, stretched without a filter 0.011 and 0.021.
    tw_check "$screen fitted is the 100 % screen filtered to $width x $height (RMSE $d < 0.004)" \
        below "$d" 0.004
done
tw_finish
