#!/usr/bin/env bash
# The pointer leaving the window over each edge, with no button held: the
# last position inside stays, so the button under it keeps its hover frame,
# and coming straight back onto that button plays no second hover sound.
# The game plays into SDL's disk audio driver, a file of what was heard.
#
#   pointer_leave_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
gfx="$TW_GAME/Data/gfx"
audio="$TW_DIR/audio.raw"  # 48 kHz, 16-bit, two channels
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"

# shows_now <what> <picture> <frame> <centre x> <centre y>: one screenshot,
# taken now, shows that frame there.
shows_now() {
    local what=$1 picture=$2 frame=$3 cx=$4 cy=$5
    local expected="$TW_DIR/expected.png" shot differing
    tw_expected_frame "$picture" "$frame" "$expected"
    shot=$(tw_shot "$6")
    differing=$(tw_differing "$shot" $((cx - 32)) $((cy - 32)) 64 64 "$expected")
    tw_check "$what ($differing pixels differ)" [ "$differing" = 0 ]
}

# sounds_since <byte offset>: the sounds heard in the recording from there
# on, counted as runs of sound with at least 0.2 s of silence between them.
sounds_since() {
    tail -c +$(($1 + 1)) "$audio" | od -An -v -td2 -w4 |
        awk 'function abs(v) { return v < 0 ? -v : v }
             abs($1) > 64 || abs($2) > 64 { if (NR - last > 9600 || !seen) n++; last = NR; seen = 1 }
             END { print n + 0 }'
}

tw_start
read -r wx wy < <(xdotool getwindowgeometry --shell "$TW_WINDOW" | awk -F= '/^X=/ {x = $2} /^Y=/ {y = $2} END {print x, y}')
tw_log "window at $wx,$wy"
[ -s "$audio" ] || { tw_fail "the disk audio driver records nothing at $audio"; tw_finish; }

# Title -> menu -> high scores: a screen with a button at the top left, top
# right and bottom, and no sounds of its own.
tw_click 448 720
tw_wait_frame "menu" "$gfx/XOk.png" 6 448 499
tw_click 448 499
tw_move 448 400
tw_wait_frame "high scores: OK" "$gfx/XOk.png" 2 448 720
sleep 0.5
quiet_from=$(stat -c %s "$audio")

# leave <edge> <picture> <hover frame> <button x> <button y> <outside x> <outside y>
# (outside in screen coordinates): onto the button (one hover sound), out over
# the edge, straight back (no sound: the pointer never left the button).
leave() {
    local edge=$1 picture=$2 frame=$3 bx=$4 by=$5 ox=$6 oy=$7
    tw_move 448 400  # off every button first: the hover sound needs a frame without hover
    sleep 0.3
    tw_move "$bx" "$by"
    tw_wait_frame "$edge: the button under the pointer" "$picture" "$frame" "$bx" "$by"
    sleep 0.4
    xdotool mousemove "$ox" "$oy"
    sleep 0.5
    shows_now "$edge: out over the edge, the hover frame stays" "$picture" "$frame" "$bx" "$by" "out-$edge"
    tw_move "$bx" "$by"
    sleep 0.5
}
leave top "$gfx/Exit.png" 1 32 32 $((wx + 32)) $((wy - 40))
leave left "$gfx/Exit.png" 1 32 32 $((wx - 40)) $((wy + 32))
leave bottom "$gfx/XOk.png" 3 448 720 $((wx + 448)) $((wy + 768 + 40))
leave right "$gfx/snd.png" 5 864 32 $((wx + 896 + 40)) $((wy + 32))
sleep 0.3
heard=$(sounds_since "$quiet_from")
tw_check "one hover sound per visit, none on coming back (heard $heard sounds, want 4)" [ "$heard" = 4 ]

tw_key Escape
tw_wait_end "Escape" && tw_check "Escape: exit status 0 (was $TW_STATUS)" [ "$TW_STATUS" -eq 0 ]
# The disk driver announces itself on standard error; nothing else may be there.
others=$(grep -v -e 'SDL disk i/o audio driver' -e 'Writing to file' "$TW_STDERR")
tw_check "nothing else on standard error${others:+: $others}" [ -z "$others" ]
tw_finish
