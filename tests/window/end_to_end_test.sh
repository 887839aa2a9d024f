#!/usr/bin/env bash
# The whole game as a new player plays it, in a real X server. Without level
# files every level counts as cleared at once, so the level bonus grows each
# frame and the score soon beats the table. Start a game from the menu, end
# it, spell a name with the letter tiles, confirm, find it first in the table,
# back to the menu, quit with Escape; then the score file holds the new first
# record, and a second start still shows the name in first place.
#
#   end_to_end_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
gfx="$TW_GAME/Data/gfx"
scores="$TW_GAME/Data/H.score"
rm -rf "$TW_GAME/Data/Level"

tw_start
tw_click 448 720            # Title: OK
tw_move 860 700
tw_wait_frame "menu shown" "$gfx/XOk.png" 2 448 192
tw_click 448 192            # Menu: start a game
sleep 1
tw_click 96 32              # end the game
tw_move 860 700
tw_wait_frame "name entry shows the letter grid" "$gfx/TileSet.png" 0 340 345

# C, A, B: the name is drawn as tiles centred on x 448 at y 230.
tw_type_letter 2
tw_type_letter 0
tw_type_letter 1
tw_move 860 700
tw_wait_frame "name shows C first" "$gfx/TileSet.png" 2 384 230
tw_wait_frame "name shows A second" "$gfx/TileSet.png" 0 448 230
tw_wait_frame "name shows B third" "$gfx/TileSet.png" 1 512 230
tw_shot name-entry-three-letters >/dev/null

tw_click 448 720            # OK
tw_move 860 700
tw_wait_frame "the table's first place is C.." "$gfx/TileSet.png" 2 384 192
tw_wait_frame "the table's first place is .A." "$gfx/TileSet.png" 0 448 192
tw_wait_frame "the table's first place is ..B" "$gfx/TileSet.png" 1 512 192
tw_wait_frame "second place is the default DDDDD" "$gfx/TileSet.png" 3 320 264
tw_shot high-scores >/dev/null

tw_click 448 720            # back to the menu
tw_move 860 700
tw_wait_frame "back on the menu" "$gfx/XOk.png" 6 448 499
tw_key Escape
tw_expect_exit "Escape"

# The file: five records of length, name and points; ours first.
hex=$(od -An -tx1 -v "$scores" | tr -d ' \n')
tw_check "score file is 63 bytes (names of 3 + 4 x 5 letters)" [ "$(stat -c %s "$scores")" = "63" ]
tw_check "first record is the name CAB" [ "${hex:0:14}" = "03000000434142" ]
points_hex=${hex:14:8}
points=$(( 16#${points_hex:6:2}${points_hex:4:2}${points_hex:2:2}${points_hex:0:2} ))
[ "$points" -ge 2147483648 ] && points=$((points - 4294967296))
tw_check "its points beat the old first place ($points > 52500)" [ "$points" -gt 52500 ]
expected_rest=""
for p in 52500 42000 31500 21000; do
    expected_rest+="050000004444444444$(printf '%02x%02x%02x%02x' $((p & 255)) $((p >> 8 & 255)) $((p >> 16 & 255)) $((p >> 24 & 255)))"
done
tw_check "the other four records are the default table's first four" [ "${hex:22}" = "$expected_rest" ]

# A second start: the name is still first.
tw_start
tw_click 448 720
tw_move 860 700
tw_wait_frame "menu shown again" "$gfx/XOk.png" 2 448 192
tw_click 448 499            # Menu: high scores
tw_move 860 700
tw_wait_frame "after a restart the table's first place is still C.." "$gfx/TileSet.png" 2 384 192
tw_wait_frame "after a restart the table's first place is still ..B" "$gfx/TileSet.png" 1 512 192
tw_key Escape
tw_expect_exit "Escape after the restart"
tw_finish
