#!/usr/bin/env bash
# A game played with the keyboard alone, at 100 % and at 200 %, without one mouse event after
# the start: Return on the title's OK and on the menu's Play (the Play button shows its hover
# picture), the arrows across the board (the pointer's outline, black rings with white ones
# inside, on an empty cell and on a target's tile), Space on a cell, Delete bins the tile (the
# score changes), Up onto the end-game button and Return, the name typed as C, A, B with a
# Backspace between (the outline on the letter tile A), Return, and the table's first name is
# CAB. TW_SHOTS names a folder the outline's screenshots are copied into.
#
#   keys_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
TW_SCREEN=2000x1700  # room for the window at 200 %
tw_init "$1" "$2" "$3"
source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"

# keys <key>...: each pressed and let go, and shown answered before the next.
keys() {
    local key
    for key in "$@"; do
        xdotool key --window "$TW_WINDOW" "$key"
        tw_settle "the key $key"
    done
}

# The colour of game pixel (x, y) of a screenshot, as ImageMagick names it: the screen pixel
# in the lower right of those it is drawn with.
colour_at() {
    local s=$((SCALE - 1))
    "$TW_CONVERT" "$1" -alpha off -format "%[pixel:p{$(($2 * SCALE + s)),$(($3 * SCALE + s))}]" \
        info:
}
is_black() { case $(colour_at "$@") in black | "srgb(0,0,0)" | "gray(0)") return 0 ;; esac; return 1; }
is_white() { case $(colour_at "$@") in white | "srgb(255,255,255)" | "gray(255)") return 0 ;; esac; return 1; }

# outlined <what> <shot> <left> <top>: the 64 x 64 target at (left, top) has the outline: on
# each side black at 1 pixel in, white at 3 in.
outlined() {
    local what=$1 shot=$2 l=$3 t=$4
    local r=$((l + 63)) b=$((t + 63)) mx=$((l + 32)) my=$((t + 32))
    tw_check "$what: black at its edge" \
        eval "is_black $shot $((l + 1)) $my && is_black $shot $((r - 1)) $my &&
              is_black $shot $mx $((t + 1)) && is_black $shot $mx $((b - 1))"
    tw_check "$what: white inside the black" \
        eval "is_white $shot $((l + 3)) $my && is_white $shot $((r - 3)) $my &&
              is_white $shot $mx $((t + 3)) && is_white $shot $mx $((b - 3))"
}

keep_shot() {
    [ -n "${TW_SHOTS:-}" ] && mkdir -p "$TW_SHOTS" && cp "$1" "$TW_SHOTS/$2-$((SCALE * 100)).png"
    return 0
}

play_by_keys() {
    local tag="$SCALE"x
    TW_LAUNCH=(env TAVRIMO_SCALE="$SCALE" "${launcher[@]}")
    tw_start
    [ -n "${TW_LAUNCH_WITH:-}" ] && sleep 2
    keys Return  # the title's OK
    frame_at "$tag: the menu, the pointer on Play" XOk.png 3 448 192
    keep_shot "$(tw_shot "menu-$tag")" button
    keys Return  # Play
    # Level 001's targets land in cells (4, 3) and (8, 3), 16 pixels a frame: some 20 frames.
    tw_frames 60 "the level's targets flying to their cells"
    local shot
    shot=$(tw_shot "play-$tag")
    outlined "$tag: the board's centre cell (6, 4)" "$shot" 416 384
    keep_shot "$shot" cell
    keys Up Left Left  # onto the target in (4, 3)
    shot=$(tw_shot "target-$tag")
    outlined "$tag: the target's tile in (4, 3)" "$shot" 288 320
    tw_check "$tag: the centre cell's outline has gone" eval "! is_black $shot 417 416"
    keep_shot "$shot" tile
    keys Right space  # beside it: placed, or refused when it does not match
    tw_frames 40 "the tile flying to its cell"  # some 300 pixels, 16 a frame
    local before after
    before=$(tw_shot "before-bin-$tag")
    keys Delete
    after=$(tw_shot "after-bin-$tag")
    local crop="$((160 * SCALE))x$((40 * SCALE))+$((592 * SCALE))+$((44 * SCALE))" changed
    "$TW_CONVERT" "$before" -crop "$crop" +repage -alpha off "PNG24:$TW_DIR/score-a.png"
    "$TW_CONVERT" "$after" -crop "$crop" +repage -alpha off "PNG24:$TW_DIR/score-b.png"
    changed=$(compare -metric AE "$TW_DIR/score-a.png" "$TW_DIR/score-b.png" null: 2>&1 | cut -d' ' -f1)
    tw_check "$tag: Delete bins the tile (the score changes: $changed pixels)" [ "${changed:-0}" -gt 20 ]
    keys Up Up Up Left Left Left Left Up  # row 0, column 1, the end-game button
    keys Return
    frame_at "$tag: name entry, letter P" TileSet.png 15 556 561
    shot=$(tw_shot "name-$tag")
    outlined "$tag: the letter tile A" "$shot" 308 313
    keep_shot "$shot" letter
    keys c a d BackSpace b Return
    frame_at "$tag: the table's first place is C.." TileSet.png 2 384 192
    frame_at "$tag: the table's first place is ..B" TileSet.png 1 512 192
    frame_at "$tag: the table's OK under the pointer" XOk.png 3 448 720
    keys Return
    frame_at "$tag: back on the menu, on Play" XOk.png 3 448 192
    keys Escape
    tw_expect_exit "$tag: Escape"
    local first
    first=$(tw_score_table "$TW_GAME/Data/H.score" | head -n1)
    tw_check "$tag: the table's first name is CAB, as typed ($first)" [ "${first%% *}" = CAB ]
    rm -f "$TW_GAME/Data/H.score" "$TW_GAME/Data/OPT"
}

launcher=("${TW_LAUNCH[@]}")
for SCALE in 1 2; do
    # A table of low scores, so that the game's comes first.
    table=""
    for p in -5000 -6000 -7000 -8000 -9000; do
        table+=$(printf '\\x05\\x00\\x00\\x00EEEEE\\x%02x\\x%02x\\xff\\xff' $((p & 255)) \
            $(((p >> 8) & 255)))
    done
    printf "$table" >"$TW_GAME/Data/H.score"
    play_by_keys
done
tw_finish
