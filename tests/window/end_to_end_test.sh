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

# The file: five whole records, ours first, then the default table's first four.
table=$(tw_score_table "$scores")
whole=$?
tw_check "the score file is five whole records" [ "$whole" -eq 0 ]
read -r name points <<<"$table"
tw_check "first record is the name CAB (was $name)" [ "$name" = CAB ]
tw_check "its points beat the old first place ($points > 52500)" [ "${points:-0}" -gt 52500 ]
tw_check "the other four records are the default table's first four" \
    [ "$(tail -n +2 <<<"$table")" = "$(head -n 4 <<<"$TW_DEFAULT_TABLE")" ]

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
