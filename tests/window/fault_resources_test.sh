#!/usr/bin/env bash
# What the game needs at start-up gone missing, with the real program in a
# real X server. A missing or damaged image or sound, or no display at all:
# the game ends before it shows anything, with a non-zero status and one line
# on standard error naming what failed, and touches no file. No audio device:
# the game runs silently. No usable font: the built-in font draws the clock.
#
#   fault_resources_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"
tw_init "$1" "$2" "$3"
fault_init
data="$TW_GAME/Data"
gfx="$data/gfx"
sfx="$data/sfx"

# Old files that must survive a failed start untouched.
put_old_files() {
    fault_write_table "$data/H.score" "ABC 900" "DEF 800" "GHI 700" "JKL 600" "MNO 500"
    printf '\x02' >"$data/OPT"
}

# --- Images and sounds ----------------------------------------------------------
fault_reset
put_old_files
rm "$gfx/TileSet.png"
fault_expect_start_failure "missing image" "TileSet.png"

fault_reset
put_old_files
head -c 2000 "$FAULT_PRISTINE/sfx/mhmh.ogg" >"$sfx/mhmh.ogg"
fault_expect_start_failure "sound cut short" "mhmh.ogg"

fault_reset
put_old_files
head -c 4096 /dev/urandom >"$sfx/setz.ogg"
fault_expect_start_failure "sound of random bytes" "setz.ogg"

fault_reset
put_old_files
{ head -c 100 "$FAULT_PRISTINE/gfx/Exit.png"; head -c 500 /dev/zero; } >"$gfx/Exit.png"
fault_expect_start_failure "damaged image" "Exit.png"

fault_reset
put_old_files
cp "$FAULT_PRISTINE/gfx/Exit.png" "$gfx/snd.png"   # 2 frames where 8 are needed
fault_expect_start_failure "image with too few frames" "snd.png"

# --- No display -------------------------------------------------------------------
# A session without a display has no compositor either; the runtime folder
# keeps the Wayland client library from adding its own complaint.
fault_reset
put_old_files
mkdir -m 700 "$TW_DIR/runtime"
saved_display=$DISPLAY
export XDG_RUNTIME_DIR="$TW_DIR/runtime"
export DISPLAY=:99999
fault_expect_start_failure "a display that does not exist" "window"
unset DISPLAY
fault_expect_start_failure "no DISPLAY at all" "window"
export DISPLAY=$saved_display
unset XDG_RUNTIME_DIR
# A launcher that keeps a session (Wine's) is told to forget the one without a display.
[ -n "${TW_LAUNCH_RESET:-}" ] && $TW_LAUNCH_RESET

# --- No audio device ------------------------------------------------------------
# silent_run <what>: the game runs, the volume click (with its sound) works,
# Escape ends it with status 0 and nothing on standard error.
silent_run() {
    local what=$1
    fault_reset
    tw_start
    tw_wait_frame "$what: the game runs" "$gfx/snd.png" 1 864 32
    tw_click 864 32
    tw_move 600 600
    tw_wait_frame "$what: the volume button steps" "$gfx/snd.png" 2 864 32
    tw_key Escape
    fault_expect_end "$what" 0
    tw_check "$what: the volume is saved" [ "$(fault_bytes "$data/OPT")" = 2 ]
}
export SDL_AUDIODRIVER=no-such-driver
silent_run "no audio driver"
export SDL_AUDIODRIVER=dummy
silent_run "audio device that plays nothing"
unset SDL_AUDIODRIVER

# --- No usable font ---------------------------------------------------------------
# clock_shot <name>: starts the game, goes from the title to the menu to a
# game, and leaves in CLOCK_SHOT the path of a picture of the clock at (224, 64).
clock_shot() {
    local name=$1 shot
    fault_reset
    tw_start
    tw_wait_frame "$name: title screen" "$gfx/XOk.png" 2 448 720
    tw_click 448 720
    tw_wait_frame "$name: menu" "$gfx/XOk.png" 4 448 345
    tw_click 448 192
    tw_move 600 700
    tw_wait_frame "$name: a game" "$gfx/Trash.png" 0 448 720
    shot=$(tw_shot "$name")
    "$TW_CONVERT" "$shot" -crop 128x40+160+44 +repage -alpha off "PNG24:$TW_DIR/shots/$name-clock.png"
    tw_key Escape
    fault_expect_end "$name" 0
    CLOCK_SHOT="$TW_DIR/shots/$name-clock.png"
}
colours() { "$TW_CONVERT" "$1" -unique-colors -format '%w' info:; }
dark_pixels() { "$TW_CONVERT" "$1" -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:; }

clock_shot font
with_font=$CLOCK_SHOT
echo '<?xml version="1.0"?><fontconfig></fontconfig>' >"$TW_DIR/no-fonts.conf"
export FONTCONFIG_FILE="$TW_DIR/no-fonts.conf"
saved_windir=${windir-}
unset windir
# Where the machine has the font file in its own fonts folder (under Wine), it goes too.
[ -n "${TW_FONT_FILE:-}" ] && mv "$TW_FONT_FILE" "$TW_FONT_FILE.hidden"
clock_shot no-font
without_font=$CLOCK_SHOT
unset FONTCONFIG_FILE
[ -n "$saved_windir" ] && export windir=$saved_windir
[ -n "${TW_FONT_FILE:-}" ] && mv "$TW_FONT_FILE.hidden" "$TW_FONT_FILE"

tw_check "with a font the clock is smooth text (grey edges)" [ "$(colours "$with_font")" -gt 2 ]
tw_check "without one the clock is drawn in the one-bit built-in font" \
    [ "$(colours "$without_font")" -eq 2 ]
tw_check "and it is there: dark pixels in the clock's place" [ "$(dark_pixels "$without_font")" -gt 30 ]

tw_finish
