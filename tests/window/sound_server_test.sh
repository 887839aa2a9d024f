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
# (at -10.40 dB) steps to level 3, and then nothing is heard at all.
#
#   sound_server_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

for tool in pulseaudio parec pactl sox; do
    if ! command -v "$tool" >/dev/null; then
        tw_log "skipped: $tool is not installed"
        exit $TW_SKIP
    fi
done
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
# sound is heard from the next audio buffer the game fills after it starts,
# and with a 150 ms stream (below) the server asks for buffers a few at a
# time: one spacing heard was seen up to 80 ms longer or shorter.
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

# --- The sound server: private folders, no autospawn, no D-Bus -----------------
# Each run's server lives in a folder of its own under one parent, with the
# process id of the script that owns it. A folder whose owner is gone is what a
# cut-short run left: its server is stopped (by the pid in the folder, when that
# process is a pulseaudio of that folder) and the folder removed.
SND_PARENT="${TMPDIR:-/tmp}/tavrimo-sound-server"
mkdir -p "$SND_PARENT"
for stale in "$SND_PARENT"/run.*; do
    [ -d "$stale" ] || continue
    owner=$(cat "$stale/owner" 2>/dev/null || true)
    if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then continue; fi
    server=$(head -n1 "$stale/runtime/pid" 2>/dev/null || true)
    if [ -n "$server" ] && tr '\0' ' ' <"/proc/$server/cmdline" 2>/dev/null |
        grep -q "pulseaudio.*$stale/runtime/native"; then
        tw_log "stopping the sound server $server left by a cut-short run"
        kill "$server" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$server" 2>/dev/null
    fi
    rm -rf "$stale"
done

SND_DIR=$(mktemp -d "$SND_PARENT/run.XXXXXX")
echo $$ >"$SND_DIR/owner"
mkdir -p "$SND_DIR/runtime" "$SND_DIR/home/.config"
chmod 700 "$SND_DIR/runtime"
SND_PID=""
REC_PID=""

snd_cleanup() {
    if [ -n "$REC_PID" ]; then
        kill "$REC_PID" 2>/dev/null
        wait "$REC_PID" 2>/dev/null
    fi
    if [ -n "$SND_PID" ]; then
        kill "$SND_PID" 2>/dev/null
        local i
        for i in $(seq 50); do kill -0 "$SND_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$SND_PID" 2>/dev/null
        wait "$SND_PID" 2>/dev/null
    fi
    rm -rf "$SND_DIR"
}
trap 'snd_cleanup; tw_cleanup' EXIT
trap 'exit 1' INT TERM HUP

# Server, game and parec all see only the private folders.
export HOME="$SND_DIR/home" XDG_CONFIG_HOME="$SND_DIR/home/.config"
export XDG_RUNTIME_DIR="$SND_DIR/runtime" PULSE_RUNTIME_PATH="$SND_DIR/runtime"
export PULSE_STATE_PATH="$SND_DIR/home/state"
export PULSE_SERVER="unix:$SND_DIR/runtime/native"
printf 'autospawn = no\n' >"$SND_DIR/client.conf"
export PULSE_CLIENTCONFIG="$SND_DIR/client.conf"
export DBUS_SESSION_BUS_ADDRESS="disabled:"
# SDL's PulseAudio driver; TW_SOUND_DRIVER names another (empty: SDL's default, as under Wine,
# whose own sound layer then reaches the same server).
export SDL_AUDIODRIVER=${TW_SOUND_DRIVER-pulseaudio}
# The game asks for a 21 ms buffer; on a busy machine that runs dry now and
# then and the server plays a gap in the middle of a sound. A deeper buffer
# changes when a sound is heard, not what is heard.
export PULSE_LATENCY_MSEC=150

# On a busy machine the server and the game's audio thread come first (as
# root; otherwise nice says so and runs them as they are).
# As root, pulseaudio warns that it is meant for --system but runs as asked.
nice -n -10 env -u DISPLAY pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=no \
    --high-priority=no --use-pid-file=yes --log-target=stderr \
    -L "module-null-sink sink_name=tavsink rate=$RATE channels=$CHANNELS format=s16le" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$SND_DIR/runtime/native" \
    2>"$TW_DIR/pulseaudio.log" &
SND_PID=$!
for _ in $(seq 50); do
    timeout 5 pactl info >/dev/null 2>&1 && break
    kill -0 "$SND_PID" 2>/dev/null || break
    sleep 0.1
done
if ! timeout 5 pactl info >/dev/null 2>&1; then
    tw_fail "the sound server did not start"
    sed 's/^/    pulseaudio: /' "$TW_DIR/pulseaudio.log"
    tw_finish
fi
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
    tw_click 864 32 # the pointer stays on the button
    clicked_at=$(recorded)
}

# attempt <n>: a game from the default options, recorded and analysed into
# sounds.txt. Fails (status 1) when the recording shows that the game's stream
# ran dry: a run of exact zeros inside a sound, which the game's mixer never
# writes there; the server fills in zeros when a buffer comes too late, as it
# does on a machine far busier than it has cores.
attempt() {
    recording="$TW_DIR/monitor-$1.raw"
    rm -f "$TW_GAME/Data/OPT"
    timeout 90 parec -d tavsink.monitor --raw --format=s16le --rate=$RATE \
        --channels=$CHANNELS --latency-msec=20 >"$recording" 2>"$TW_DIR/parec.log" &
    REC_PID=$!
    sleep 0.5
    tw_start
    renice -n -10 -p $(ls "/proc/$TW_GAME_PID/task") >/dev/null 2>&1
    click_after_placement "level 1" 0 5                               # level 1 -> 2
    click_after_placement "level 2" "$(calc "$clicked_at + 0.4")" 2 # level 2 -> 3
    sleep 5.5
    tw_key Escape
    tw_expect_exit "Escape"
    kill "$REC_PID" 2>/dev/null
    wait "$REC_PID" 2>/dev/null
    REC_PID=""

    duration=$(calc "$(stat -c %s "$recording") / (2 * $CHANNELS * $RATE)")
    tw_log "attempt $1: recorded $(printf '%.1f' "$duration") s"
    "$match" "$recording" $RATE $CHANNELS "${refs[@]}" >"$TW_DIR/sounds.txt" ||
        { tw_fail "tav_sound_match failed"; tw_finish; }
    sed 's/^/    /' "$TW_DIR/sounds.txt"
    local dry
    dry=$(awk '$1 == "sound" && $8 >= 1 { print $2 " at " $3 " s: " $8 " ms" }' \
        "$TW_DIR/sounds.txt")
    if [ -n "$dry" ]; then
        tw_log "attempt $1: the game's stream ran dry, silence inside a sound:" $dry
        return 1
    fi
}

for n in 1 2 3; do
    attempt $n && break
    if [ $n -eq 3 ]; then
        tw_fail "the stream ran dry in each of three attempts; the checks below use the last"
    fi
done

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
