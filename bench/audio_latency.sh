#!/usr/bin/env bash
# Sound from a frame to the speaker, and gaps on a busy machine: tav_bench_audio through a
# private PulseAudio server (null sink at 48 kHz, recorded from its monitor), first on a
# quiet machine, then with both cores kept busy by two `sha256sum /dev/zero` at the game's
# own priority. The game's buffer choice is compared with the one it had before (a single
# 1024-frame period, which SDL also asks the server to hold) in the same run.
#
#   bash bench/audio_latency.sh [build folder, default build-bench]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
bench=$build/tav_bench_audio
[ -x "$bench" ] || { echo "no $bench: build the bench preset first" >&2; exit 1; }
source "$root/tests/window/sound_server.sh"

trap snd_cleanup EXIT
log=$(mktemp)
snd_start 48000 2 "$log" || exit 1
export SDL_AUDIODRIVER=pulseaudio
unset PULSE_LATENCY_MSEC

# The median of microsecond values on standard input, in ms.
median_ms() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }

# <label> <period frames> <server buffer ms>
settings=(${AUDIO_SETTINGS:-"game:512:40" "before:1024:0"})
for load in quiet busy; do
    if [ $load = busy ]; then
        snd_hogs_start
    fi
    for setting in "${settings[@]}"; do
        IFS=: read -r label period ms <<<"$setting"
        "$bench" --period "$period" --buffer-ms "$ms" --trials "${AUDIO_TRIALS:-40}" \
            --tone-seconds "${AUDIO_TONE_SECONDS:-20}" >"$log.out" &
        pid=$!
        # The server's own account of the stream, once a second: audio queued for the sink
        # (buffer) and the sink's own latency, in microseconds.
        : >"$log.pactl"
        while kill -0 $pid 2>/dev/null; do
            pactl list sink-inputs 2>/dev/null |
                awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { print b, $3 }' >>"$log.pactl"
            sleep 1
        done
        wait $pid
        printf '%-5s %-6s %s\n' "$load" "$label" "$(cat "$log.out")"
        if [ -s "$log.pactl" ]; then
            printf '             server: queued %s ms, sink %s ms (medians of %s readings)\n' \
                "$(cut -d' ' -f1 "$log.pactl" | median_ms)" \
                "$(cut -d' ' -f2 "$log.pactl" | median_ms)" "$(wc -l <"$log.pactl")"
        fi
    done
    snd_hogs_stop
done
