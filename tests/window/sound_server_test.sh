#!/usr/bin/env bash
# What a player hears, through a real sound server: a private PulseAudio
# server with a null sink, the game playing into it, the sink's monitor
# recorded with parec and the recording searched for the game's sounds
# (tav_sound_match, built next to tav_send_close).
#
# With no options file the volume is at level 1 (two thirds, -3.97 dB). The
# title's demonstration places a tile every 1.5 s, each with the placement
# sound, sample for sample the shipped one at -3.97 dB. A click on the volume
# button plays the hover and click sounds still at -3.97 dB and steps to level
# 2 (one third, -10.40 dB), where the next placements are heard; another click
# (at -10.40 dB) steps to level 3, and then nothing is heard at all. All of it
# with every core kept busy by other programs (TW_SOUND_HOGS of them, one a core
# unless set): no sound may have a gap.
#
#   sound_server_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# One sound test at a time on a machine (another checkout's, a second CI's, the Wine run's):
# each sets the load its recording is heard under (every core busy, one busy process, none),
# and a second one beside it would change that.
source "$(dirname "${BASH_SOURCE[0]}")/run_owner.sh"
run_alone tavrimo-sound-test 10 "$0" "$@"

tw_need pulseaudio parec pactl sox
match="$(dirname "$3")/tav_sound_match"
[ -x "$match" ] || { tw_log "no tav_sound_match next to $3"; exit 1; }

tw_init "$1" "$2" "$3"

# Arithmetic on decimals, with awk: calc prints a value, holds tests a condition.
calc() { awk "BEGIN { printf \"%.6f\\n\", $1 }"; }
holds() { awk "BEGIN { exit !($1) }"; }
near() { holds "$1 - ($2) <= $3 && ($2) - $1 <= $3"; }
between() { holds "$1 >= $2 && $1 <= $3"; }

RATE=48000      # the game asks for 48 kHz stereo; the sink takes it as it is
CHANNELS=2
LEVEL1_DB=-3.97   # volume level 1: (1 - (2/3)^0.1) * 100 dB below full scale
LEVEL2_DB=-10.40  # volume level 2: (1 - (1/3)^0.1) * 100 dB
# SDL's resampler (44.1 -> 48 kHz in the game) and sox's differ by about
# -56 dB; 16-bit rounding of the mix adds far less. That moves a fitted gain
# by well under 0.02 dB, while the next volume level is 6 dB away and a
# linear volume law (2/3 = -3.52 dB) 0.45 dB.
GAIN_TOLERANCE_DB=0.05
MAX_RESIDUAL_DB=-40   # a dropout or another sound shows as -35 dB or more
# Placements are 1500 ms apart in game time, plus up to one 16 ms frame. A
# sound is heard from the next period the game's audio thread mixes after it
# starts, and the server takes periods a few at a time to keep its buffer full;
# on a busy machine one spacing may be heard some tens of ms longer or shorter.
# Over five or more spacings that share averages out.
MIN_SPACING=1.430
MAX_SPACING=1.590
MIN_MEAN_SPACING=1.490
MAX_MEAN_SPACING=1.530
SILENCE_PEAK=1  # in 16-bit units: the mix of no sound is exact zeros
# Left over once the sounds found are subtracted: the resamplers differ most at
# the click's sharp edges (70 at level 1); any sound of the game at level 2
# peaks in the thousands.
MAX_UNEXPLAINED=300

# --- The sound server (sound_server.sh), on a busy machine ---------------------------
# One process a core keeps every core busy at the game's own priority for the whole recording,
# as a player's other programs may; the game's stream must not run dry all the same. The
# server and the recorder run as a desktop's sound server does (sound_server.sh).
source "$(dirname "${BASH_SOURCE[0]}")/sound_server.sh"
REC_PID=""
rec_cleanup() {
    if [ -n "$REC_PID" ]; then
        kill "$REC_PID" 2>/dev/null
        wait "$REC_PID" 2>/dev/null
    fi
    REC_PID=""
}
trap 'rec_cleanup; snd_cleanup; tw_cleanup' EXIT
trap 'exit 1' INT TERM HUP

if ! snd_start $RATE $CHANNELS "$TW_DIR/pulseaudio.log"; then
    tw_fail "the sound server did not start"
    tw_finish
fi
# SDL's PulseAudio driver; TW_SOUND_DRIVER names another (empty: the game's own choice, as
# under Wine, whose own sound layer then reaches the same server).
if [ -n "${TW_SOUND_DRIVER-pulseaudio}" ]; then
    export SDL_AUDIODRIVER=${TW_SOUND_DRIVER-pulseaudio}
else
    unset SDL_AUDIODRIVER
fi
# The game's own choice of buffer is what is tested.
unset PULSE_LATENCY_MSEC
tw_log "sound server $SND_PID at $PULSE_SERVER"

# --- The shipped sounds, decoded and resampled to the sink's rate -------------
refs=()
for sound in setz:placement ButtonHit:click ButtonPit:hover erease:line mhmh:refusal \
    trash:trash; do
    file=${sound%%:*}
    name=${sound##*:}
    sox -D "$TW_GAME/Data/sfx/$file.ogg" -t raw -e floating-point -b 32 -c 1 -r $RATE \
        "$TW_DIR/$name.f32" rate -v 2>>"$TW_DIR/sox.log" ||
        { tw_fail "sox cannot decode $file.ogg"; tw_finish; }
    refs+=("$name=$TW_DIR/$name.f32")
done

# --- Recording: level 1, a click, level 2, a click, level 3 -------------------
# wait_onset <after>: waits (30 s at most) until the recording holds a sound
# starting later than <after> seconds into it; prints its start.
wait_onset() {
    local i onset
    for i in $(seq 300); do
        onset=$("$match" "$recording" $RATE $CHANNELS --onsets |
            awk -v after="$1" '$2 > after + 0 { print $2; exit }')
        if [ -n "$onset" ]; then
            echo "$onset"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
no_sound() {
    tw_fail "$1: no sound heard"
    tw_finish
}

# Seconds recorded so far.
recorded() { calc "$(stat -c %s "$recording") / ($CHANNELS * 2 * $RATE)"; }

# click_after_placement <what> <after> <placements>: waits for that many
# placements heard after <after> seconds of recording, then for one heard in
# time to click 0.6 s after it, halfway to the next (on a busy machine a
# placement may be noticed too late), and clicks the volume button. The click
# sounds then stand apart from the placement sounds (0.16 s long).
click_after_placement() {
    local what=$1 onset=$2 count=$3 i=0 late
    while :; do
        onset=$(wait_onset "$onset") || no_sound "$what"
        i=$((i + 1))
        [ "$i" -lt "$count" ] && continue
        late=$(calc "$(recorded) - $onset")
        if holds "$late < 0.5"; then break; fi
        tw_log "noticed the placement at $onset s $late s late; waiting for the next"
    done
    sleep "$(calc "0.6 - $late")"
    # The pointer onto the volume button, and the press once its hover sound (50 ms) is over,
    # so that the two stand apart in the recording: the hover's frame is one of the first
    # three after the move, and each frame waits for a tick of its own (16.7 ms), so the
    # click's frame comes five ticks (83 ms) after it at the least. The pointer stays on the
    # button.
    tw_move 864 32
    tw_frames 8 "the move onto the volume button"
    xdotool click 1
    tw_settle "the click on the volume button"
    clicked_at=$(recorded)
}

# One game from the default options, recorded for at least 20 s with every core busy, and
# analysed into sounds.txt.
recording="$TW_DIR/monitor.raw"
rm -f "$TW_GAME/Data/OPT"
snd_hogs_start
snd_raised timeout 120 parec -d tavsink.monitor --raw --format=s16le --rate=$RATE \
    --channels=$CHANNELS --latency-msec=20 >"$recording" 2>"$TW_DIR/parec.log" &
REC_PID=$!
sleep 0.5
tw_start
click_after_placement "level 1" 0 5                               # level 1 -> 2
click_after_placement "level 2" "$(calc "$clicked_at + 0.4")" 6 # level 2 -> 3
# Level 3 until the recording is 21 s long, and at least 5 s of it.
sleep 5
while holds "$(recorded) < 21"; do sleep 0.2; done
tw_key Escape
tw_expect_exit "Escape"
rec_cleanup
snd_hogs_stop

duration=$(calc "$(stat -c %s "$recording") / (2 * $CHANNELS * $RATE)")
tw_log "recorded $(printf '%.1f' "$duration") s"
tw_check "at least 20 s recorded" holds "$duration >= 20"
"$match" "$recording" $RATE $CHANNELS "${refs[@]}" >"$TW_DIR/sounds.txt" ||
    { tw_fail "tav_sound_match failed"; tw_finish; }
sed 's/^/    /' "$TW_DIR/sounds.txt"
# A run of exact zeros inside a sound, which the game's mixer never writes there: the
# server fills in zeros when the game's stream runs dry.
dry=$(awk '$1 == "sound" && $7 >= 1 { print $2 " at " $3 " s: " $7 " ms" }' "$TW_DIR/sounds.txt")
tw_check "no gap inside any sound${dry:+ (}${dry}${dry:+)}" [ -z "$dry" ]

# --- What was heard ---------------------------------------------------------
# Fields of "sound NAME TIME GAIN_DB RESIDUAL_DB CORRELATION GAP_MS".
mapfile -t sounds < <(grep '^sound ' "$TW_DIR/sounds.txt")

# Splits the sounds at the clicks: level 1 before the first, level 2 up to the
# second, then level 3. The pointer reaches the volume button once, just before
# the first click, and stays there.
clicks=()
for i in "${!sounds[@]}"; do
    read -r _ name _ <<<"${sounds[$i]}"
    [ "$name" = click ] && clicks+=("$i")
done
tw_check "two click sounds (found ${#clicks[@]})" [ "${#clicks[@]}" -eq 2 ]
[ "${#clicks[@]}" -eq 2 ] || tw_finish

# check_sound <what> <index> <name> <level dB>
check_sound() {
    local what=$1 index=$2 want=$3 level=$4 name time gain residual
    read -r _ name time gain residual _ <<<"${sounds[$index]}"
    tw_check "$what: the $want sound (found $name at $time s)" [ "$name" = "$want" ]
    tw_check "$what at $time s: gain $gain dB, $level dB expected" \
        near "$gain" "$level" $GAIN_TOLERANCE_DB
    tw_check "$what at $time s: residual $residual dB, $MAX_RESIDUAL_DB dB at most" \
        holds "$residual <= $MAX_RESIDUAL_DB"
}

first_click=${clicks[0]}
second_click=${clicks[1]}
read -r _ _ click2_time _ <<<"${sounds[$second_click]}"

# Level 1: placements, and the hover sound of the volume button.
placements=()
hovers=0
for ((i = 0; i < first_click; i++)); do
    read -r _ name _ <<<"${sounds[$i]}"
    if [ "$name" = hover ]; then
        check_sound "the pointer onto the volume button" "$i" hover $LEVEL1_DB
        hovers=$((hovers + 1))
        continue
    fi
    check_sound "level 1, sound $((i + 1))" "$i" placement $LEVEL1_DB
    placements+=("$i")
done
tw_check "at least five placements at level 1 (found ${#placements[@]})" [ "${#placements[@]}" -ge 5 ]
tw_check "one hover sound (found $hovers)" [ "$hovers" -eq 1 ]
check_sound "the first click, heard at the old level" "$first_click" click $LEVEL1_DB

# Level 2: placements, and the row's eighth brings the line sound with it.
level2=0
for ((i = first_click + 1; i < second_click; i++)); do
    read -r _ name _ <<<"${sounds[$i]}"
    if [ "$name" = line ]; then
        check_sound "the full row at level 2" "$i" line $LEVEL2_DB
        continue
    fi
    check_sound "level 2, sound $((i - first_click))" "$i" placement $LEVEL2_DB
    placements+=("$i")
    level2=$((level2 + 1))
done
tw_check "at least two placements at level 2 (found $level2)" [ "$level2" -ge 2 ]
check_sound "the second click, heard at level 2" "$second_click" click $LEVEL2_DB

# Every placement 1.5 s after the one before, across the first click, and
# 1.5 s on average.
previous=""
for i in "${placements[@]}"; do
    read -r _ _ time _ <<<"${sounds[$i]}"
    if [ -n "$previous" ]; then
        spacing=$(calc "$time - $previous")
        tw_check "placement at $time s: $(printf '%.3f' "$spacing") s after the one before" \
            between "$spacing" $MIN_SPACING $MAX_SPACING
    else
        first=$time
    fi
    previous=$time
done
mean=$(calc "($previous - $first) / (${#placements[@]} - 1)")
tw_check "placements $(printf '%.4f' "$mean") s apart on average" \
    between "$mean" $MIN_MEAN_SPACING $MAX_MEAN_SPACING

# Level 3: nothing after the second click, while the demonstration goes on.
tw_check "no sound after the second click (found $((${#sounds[@]} - second_click - 1)))" \
    [ "${#sounds[@]}" -eq $((second_click + 1)) ]
quiet_from=$(calc "$click2_time + 0.2")
quiet_to=$(calc "$duration - 0.7")
tw_check "at least 4 s recorded at level 3 ($(calc "$quiet_to - $quiet_from") s)" \
    holds "$quiet_to - $quiet_from >= 4"
"$match" "$recording" $RATE $CHANNELS --peak "$quiet_from" "$quiet_to" \
    >"$TW_DIR/quiet.txt"
read -r _ _ _ peak <<<"$(grep '^peak ' "$TW_DIR/quiet.txt")"
tw_check "silence at level 3: peak $peak, $SILENCE_PEAK at most" \
    holds "${peak:-99999} <= $SILENCE_PEAK"

# Nothing heard that the sounds found do not explain.
read -r _ unexplained where <<<"$(grep '^unexplained ' "$TW_DIR/sounds.txt")"
tw_check "nothing else heard: largest sample left over $unexplained (at $where s)" \
    holds "${unexplained:-99999} <= $MAX_UNEXPLAINED"

tw_finish
