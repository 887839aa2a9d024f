#!/usr/bin/env bash
# F11 on the desktop, with a window manager that does full screens (IceWM, as X11 desktops
# do: the window asks it through _NET_WM_STATE), on a 1280 x 1024 and a 1920 x 1080 screen:
# the window fills the screen, the menu in the largest box of its shape between black
# margins is the window's menu brought to that size, a click on its start button starts a
# game, and F11 again gives back the 896 x 768 window, on the game that was started. On a
# 1920 x 1536 screen of a desktop at 200 % the box is 1792 x 1536: the 2x pictures texel for
# pixel. Escape still ends the game.
#
#   fullscreen_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_need icewm xprop xrdb
TW_SCREEN=1280x1024
tw_init "$1" "$2" "$3"
source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/letterbox_common.sh"

# A screen of another size: a new X server (the old one ends), the window manager on it.
WM_PID=""
new_screen() {
    if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null; wait "$WM_PID" 2>/dev/null; fi
    if [ -n "$TW_XVFB_PID" ]; then kill "$TW_XVFB_PID" 2>/dev/null; wait "$TW_XVFB_PID" 2>/dev/null; fi
    TW_SCREEN=$1
    tw_start_x
    mkdir -p "$TW_DIR/home"
    HOME="$TW_DIR/home" icewm >"$TW_DIR/icewm.log" 2>&1 &
    WM_PID=$!
    local i
    for i in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    tw_log "screen $1 with IceWM"
}

# wait_size <what> <w> <h> <full|window>: the window reaches that size, in that state.
wait_size() {
    local what=$1 w=$2 h=$3 state=$4 WIDTH=0 HEIGHT=0 full i
    for i in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$TW_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
        full=window
        xprop -id "$TW_WINDOW" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && full=full
        [ "$WIDTH x $HEIGHT $full" = "$w x $h $state" ] && break
        sleep 0.1
    done
    tw_check "$what: the window is $w x $h, $state (is $WIDTH x $HEIGHT, $full)" \
        [ "$WIDTH x $HEIGHT $full" = "$w x $h $state" ]
    set_box "$WIDTH" "$HEIGHT"
    # The frame that reads the new size marks the view changed; the next one is drawn for it.
    tw_frames 4 "the window made $w x $h, $state"
}

# full_screen <w> <h>: the round on a screen of that size at 100 %.
full_screen() {
    local w=$1 h=$2 tag="$1 x $2" shot
    new_screen "${w}x$h"
    tw_start
    wait_size "$tag, the window" 896 768 window
    tw_click 448 720
    tw_move 860 700
    frame_at "$tag, the window: menu, start button" XOk.png 2 448 192
    cp "$(tw_shot menu)" "$TW_DIR/menu-100.png"

    tw_key F11
    wait_size "$tag, F11" "$w" "$h" full
    shot=$(window_shot "full-$w")
    cp "$shot" "$TW_DIR/full-screen-${w}x$h.png"
    looks_boxed "$tag, full screen: the menu" "$shot" "$TW_DIR/menu-100.png"
    margins_plain "$tag, full screen" "$shot"
    tw_click 448 192  # start
    tw_move 860 700
    tw_frames 60 "the level's targets flying to their cells"  # some 20 frames
    cp "$(window_shot "full-play-$w")" "$TW_DIR/full-screen-play-${w}x$h.png"

    tw_key F11
    wait_size "$tag, F11 again" 896 768 window
    frame_at "$tag, back in the window: the game the click started, its bin" Trash.png 0 448 720
    tw_key Escape
    tw_expect_exit "$tag: Escape"
}

full_screen 1280 1024
full_screen 1920 1080

# A desktop at 200 % on a 1920 x 1536 screen: the window is fitted into the work area (a
# fractional scale); full screen, the frame is drawn at 2 and shown in a 1792 x 1536 box as it
# is, the 2x pictures texel for pixel.
new_screen 1920x1536
echo "Xft.dpi: 192" | xrdb -merge
tw_start
# Once the window manager has told the game its frame, the game fits the window again; the
# size kept is the one the window then stays at, from one look to the next frames later.
for i in $(seq 50); do
    xprop -id "$TW_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break
    sleep 0.1
done
before=""
for i in $(seq 20); do
    eval "$(xdotool getwindowgeometry --shell "$TW_WINDOW" | grep -E '^(WIDTH|HEIGHT)=')"
    [ "$before" = "$WIDTH $HEIGHT" ] && break
    before="$WIDTH $HEIGHT"
    tw_settle "the window's fit into the work area"
done
tw_log "at 200 %: the window is fitted to $WIDTH x $HEIGHT"
tw_key F11
wait_size "1920 x 1536 at 200 %, F11" 1920 1536 full
tw_click 448 720
tw_move 860 700
frame_at "1920 x 1536, full screen: menu, start button" XOk.png 2 448 192
frame_at "1920 x 1536, full screen: menu, high-score button" XOk.png 6 448 499
margins_plain "1920 x 1536, full screen" "$(window_shot full-1920x1536)"
cp "$TW_DIR/shots/full-1920x1536-window.png" "$TW_DIR/full-screen-1920x1536-200.png"
tw_key F11
read -r w h <<<"$before"
wait_size "1920 x 1536 at 200 %, F11 again" "$w" "$h" window
tw_key Escape
tw_expect_exit "1920 x 1536: Escape"
tw_finish
