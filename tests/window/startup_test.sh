#!/usr/bin/env bash
# The first thing a player sees and the three ways out, in a real X server:
# the window's title, size and place; the exit and volume buttons with their
# frames; the volume level cycling and being saved; Escape, the close request
# and the exit button each ending the game with status 0 after writing the
# options and score files.
#
#   startup_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
gfx="$TW_GAME/Data/gfx"
opt="$TW_GAME/Data/OPT"
scores="$TW_GAME/Data/H.score"

# The options byte and the default score table, written at the end.
expect_saved_files() {
    local what=$1 level=$2
    tw_check "$what: Data/OPT holds the one byte $level" \
        [ "$(od -An -tu1 "$opt" 2>/dev/null | tr -d ' \n')" = "$level" ]
    tw_check "$what: Data/H.score holds the default table" tw_default_table "$scores"
    rm -f "$scores"
}

# --- Run 1: the window, the buttons, the volume; ended with Escape -----------
tw_start
tw_check "title is Tavrimo" [ "$(xdotool getwindowname "$TW_WINDOW")" = "Tavrimo" ]
geometry=$(xdotool getwindowgeometry "$TW_WINDOW")
tw_check "drawing area is 896 x 768" grep -q 'Geometry: 896x768' <<<"$geometry"
tw_check "centred on the 1280 x 1024 screen" grep -q 'Position: 192,128' <<<"$geometry"
hints=$(timeout 10 xprop -id "$TW_WINDOW" WM_NORMAL_HINTS 2>/dev/null || true)
if [ -n "$hints" ]; then
    tw_check "not resizable (minimum = maximum size)" \
        bash -c 'grep -q "minimum size: 896 by 768" <<<"$1" && grep -q "maximum size: 896 by 768" <<<"$1"' _ "$hints"
fi

tw_wait_frame "exit button shows frame 0" "$gfx/Exit.png" 0 32 32
tw_wait_frame "with no options file the volume is level 1" "$gfx/snd.png" 1 864 32
tw_shot first-frame >/dev/null

tw_move 32 32
tw_wait_frame "exit button under the pointer shows frame 1" "$gfx/Exit.png" 1 32 32
tw_move 864 32
tw_wait_frame "volume button under the pointer shows frame 5" "$gfx/snd.png" 5 864 32
tw_click 864 32
tw_wait_frame "a click steps the volume: frame 6 under the pointer" "$gfx/snd.png" 6 864 32
tw_move 600 600
tw_wait_frame "volume level 2 shows frame 2" "$gfx/snd.png" 2 864 32
tw_wait_frame "the exit button is back to frame 0" "$gfx/Exit.png" 0 32 32
tw_key Escape
tw_expect_exit "Escape"
expect_saved_files "Escape" 2

# --- Run 2: the saved level comes back; a close request ends the game -------
tw_start
tw_wait_frame "the saved volume level 2 is shown" "$gfx/snd.png" 2 864 32
tw_click 864 32
tw_move 600 600
tw_wait_frame "one click: level 3" "$gfx/snd.png" 3 864 32
tw_click 864 32
tw_move 600 600
tw_wait_frame "another: back to level 0" "$gfx/snd.png" 0 864 32
tw_close
tw_expect_exit "close request"
expect_saved_files "close request" 0

# --- Run 3: no options file again; the exit button ----------------------------
rm -f "$opt"
tw_start
tw_wait_frame "level 1 again" "$gfx/snd.png" 1 864 32
tw_click 32 32
tw_expect_exit "exit button"
expect_saved_files "exit button" 1

tw_finish
