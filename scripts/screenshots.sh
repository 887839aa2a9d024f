#!/usr/bin/env bash
# Takes the README's pictures from the real game in a private X server: the
# title screen with its demonstration under way, and a game in progress, at 200 %
# (SCALE sets another scale).
# Builds the game first (same set-up step as the play and test commands).
#
#   bash scripts/screenshots.sh        # writes docs/title.png and docs/play.png
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target tavrimo tav_send_close tav_frames -j"$(nproc)" >/dev/null

# The window tests' harness: a copy of the game, Xvfb, xdotool and screenshots.
source "$root/tests/window/common.sh"
set +eu
TW_SCREEN=2000x1700  # room for the window at 200 %
tw_init "$root/build/tavrimo" "$root/Data" "$root/build/tests/tav_send_close"
scale=${SCALE:-2}
source "$root/tests/window/scale_common.sh"  # clicks in game pixels at any scale
SCALE=$scale
TW_LAUNCH=(env TAVRIMO_SCALE="$SCALE")
out="$root/docs"
mkdir -p "$out"

# Board cell (c, r) of a game is centred at (64 + 64c, 160 + 64r).
cell_x() { echo $((64 + 64 * $1)); }
cell_y() { echo $((160 + 64 * $1)); }

tw_start
sleep 6.5  # four steps of the demonstration
import -window "$TW_WINDOW" "PNG24:$out/title.png"

tw_click 448 720  # OK: to the menu
sleep 0.5
tw_click 448 192  # start a game
sleep 1.5

# Level one's targets stand in row 3. Each round offers the tile in hand to
# the cells around them, nearest first (a refused click costs nothing, and a
# placed tile is followed by a new one that the next clicks offer on), then
# sends whatever is left in hand to the bin with a right click.
cells=()
for r in 3 2 4 1 5 0 6 7; do
    for c in 4 8 3 5 7 9 6 2 10 1 11 0 12; do cells+=("$c $r"); done
done
for round in $(seq "${ROUNDS:-10}"); do
    for cell in "${cells[@]}"; do
        set -- $cell
        xdotool mousemove --window "$TW_WINDOW" "$(at "$(cell_x "$1")")" "$(at "$(cell_y "$2")")" \
            sleep 0.04 click 1
    done
    xdotool click 3
    sleep 0.1
done
tw_move 860 700
sleep 0.5
import -window "$TW_WINDOW" "PNG24:$out/play.png"
tw_key Escape
tw_wait_end "Escape"
echo "pictures in $out: title.png play.png"
