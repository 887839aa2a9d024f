#!/usr/bin/env bash
# The Linux build's title, menu and high-score screens from a real window in Xvfb, for the
# browser tests to compare with: each taken with the pointer parked on (860, 700), off every
# button, and the title within its first two seconds, before the demonstration moves (a failure
# when that cannot be told). With a scale (the player's TAVRIMO_SCALE), at that
# scale: at 2 a window of 1792 x 1536, driven in game pixels.
#
#   bash tests/web/linux_screens.sh <program> <Data> <send_close> <out folder> [<scale>]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../window/common.sh"
out=$4
scale=${5:-1}
[ "$scale" = 1 ] || TW_SCREEN=2000x1700  # room for the window at 200 %
tw_init "$1" "$2" "$3"
# The first frame is timed by looks of a few milliseconds each (a screenshot of a window at
# 200 % takes a third of a second and more, which the title's age below would count in full).
TW_BLANK_TOOL=$(dirname "$3")/tav_window_blank
[ -x "$TW_BLANK_TOOL" ] || { tw_fail "no $TW_BLANK_TOOL (built with the Linux build)"; tw_finish; }
if [ "$scale" != 1 ]; then
    source "$here/../window/scale_common.sh"
    SCALE=$scale
    TW_LAUNCH=(env TAVRIMO_SCALE="$scale" "${TW_LAUNCH[@]}")
fi
mkdir -p "$out" "$TW_DIR/shots"

shoot() { import -window "$TW_WINDOW" "PNG24:$out/$1.png" || tw_fail "screenshot $1"; }

# The title's shot must come before the demonstration's first placement, two seconds after
# the first frame. The window is grabbed at once (uncompressed) and written as PNG after the
# time is taken, so the bound below counts only the grab; a shot that may have come later than
# 1.9 s after the first frame fails.
tw_start
tw_move 860 700
import -window "$TW_WINDOW" "MIFF:$TW_DIR/shots/title.miff" || tw_fail "screenshot title"
age=$((($(date +%s%N) - TW_BLANK_NS) / 1000000))
"$TW_CONVERT" "$TW_DIR/shots/title.miff" "PNG24:$out/title.png" || tw_fail "screenshot title"
if [ "$age" -lt 1900 ]; then
    tw_log "the title shot came at most $age ms after the first frame"
else
    tw_fail "the title shot came up to $age ms after the first frame, perhaps after the demonstration's first placement"
fi
tw_click 448 720  # OK: to the menu
tw_move 860 700
sleep 0.5
shoot menu
tw_click 448 499  # the high-score table
tw_move 860 700
sleep 0.5
shoot highscores
tw_key Escape
tw_wait_end "Escape"
tw_finish
