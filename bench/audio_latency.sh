#!/usr/bin/env bash
# Sound from a frame to the speaker, and gaps on a busy machine, through a private PulseAudio
# server (null sink "tavsink" at 48 kHz): tav_bench_audio_play starts bursts through the game's
# own SdlAudio and then a long tone, tav_bench_audio records the sink's monitor; both date
# what they do by the wall clock, and each burst's latency is the time from its Commit to its
# first sample at the sink. First on a quiet machine, then with every core kept busy by a
# `sha256sum /dev/zero` each at the game's own priority.
#
# Linux: the game's buffer choice beside the one it had before (a single 1024-frame period,
# which SDL also asks the server to hold). Windows: given a Windows build of the player
# (TAV_AUDIO_WINE_PLAYER=build-windows/tav_bench_audio_play.exe, built by
# `TAV_DEPS_PREFIX=<folder> cmake --preset windows -DTAV_BENCH=ON` and
# `cmake --build build-windows --target tav_bench_audio_play`), the same measurement under
# Wine, whose PulseAudio driver reaches the same server: the game's own choice (DirectSound, 1024 frames) beside DirectSound with 512 frames and
# SDL's default Windows driver (WASAPI).
#
#   bash bench/audio_latency.sh [build folder, default build-bench]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-bench}
player=$build/tav_bench_audio_play
recorder=$build/tav_bench_audio
wine_player=${TAV_AUDIO_WINE_PLAYER:-}
for program in "$player" "$recorder"; do
    [ -x "$program" ] || { echo "no $program: build the bench preset first" >&2; exit 1; }
done
source "$root/tests/window/sound_server.sh"

work=$(mktemp -d)
cleanup() {
    snd_cleanup
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
snd_start 48000 2 "$work/pulseaudio.log" || exit 1
unset PULSE_LATENCY_MSEC

if [ -n "$wine_player" ]; then
    # A Wine prefix of its own, its sound through PulseAudio alone (as tests/windows/run.sh).
    # Wine's PulseAudio driver says when its stream ran dry ("Underflow"): counted below.
    export WINEPREFIX=$work/wine WINEDEBUG=-all,warn+pulse WINEARCH=win64
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    env -u DISPLAY wine wineboot -i >/dev/null 2>&1
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
    wineserver -p
fi

# The median, 99th percentile (nearest rank) and largest of numbers on standard input.
summary() {
    sort -n | awk '{ v[NR] = $1 }
        END { if (!NR) { print "none"; exit }
              p = int(0.99 * NR); if (p < 0.99 * NR) p++
              printf "median %.1f ms, p99 %.1f ms, worst %.1f ms", v[int((NR + 1) / 2)], v[p], v[NR] }'
}
median_ms() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }

# measure <label> <player command...>: one run of the player with the recorder listening.
measure() {
    local label=$1 rpid ppid
    shift
    "$recorder" >"$work/heard" &
    rpid=$!
    for _ in $(seq 100); do grep -q recording "$work/heard" && break; sleep 0.05; done
    "$@" --trials "${AUDIO_TRIALS:-40}" --tone-seconds "${AUDIO_TONE_SECONDS:-20}" \
        >"$work/shown" 2>"$work/player.err" &
    ppid=$!
    # The server's own account of the stream, once a second: audio queued for the sink
    # (buffer) and the sink's own latency, in microseconds (the recorder's stream has neither).
    : >"$work/pactl"
    while kill -0 $ppid 2>/dev/null; do
        pactl list sink-inputs 2>/dev/null |
            awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { print b, $3 }' >>"$work/pactl"
        sleep 1
    done
    wait $ppid || { echo "$label: the player failed: $(cat "$work/player.err")"; kill $rpid; return; }
    sleep 0.3
    kill -TERM $rpid
    wait $rpid
    # Each burst is the first onset after its Commit and before the next one; the warm-up
    # bursts are left out. The tone's gaps are the quiet runs inside it.
    awk -v out="$work/latencies" '
        FNR == NR {
            if ($1 == "shown") { n++; s[n] = $2; warm[n] = ($3 == "warm-up") }
            else if ($1 == "tone") { tone = $2; seconds = $3 }
            else if ($1 == "driver") driver = $2
            next
        }
        $1 == "onset" { m++; o[m] = $2 }
        $1 == "quiet" { q++; q0[q] = $2; q1[q] = $3 }
        END {
            j = 1
            for (i = 1; i <= n; i++) {
                limit = i < n ? s[i + 1] : tone
                while (j <= m && o[j] < s[i]) j++
                if (j <= m && o[j] < limit) {
                    if (!warm[i]) { printf "%.3f\n", (o[j] - s[i]) * 1000 > out; heard++ }
                    j++
                } else if (!warm[i]) missed++
            }
            while (j <= m && o[j] < tone) j++
            start = j <= m ? o[j] : 0
            for (x = 1; x <= q; x++)
                if (start && q0[x] > start && q1[x] < start + seconds) {
                    gaps++; total += (q1[x] - q0[x]) * 1000
                }
            printf "driver %s, %d bursts heard, %d not heard; ", driver, heard, missed
            if (!start) printf "tone not heard"
            else printf "%d gaps in %d s of tone (%.0f ms)", gaps, seconds, total
        }' "$work/shown" "$work/heard" >"$work/result"
    printf '%-14s latency %s; %s\n' "$label" "$(summary <"$work/latencies")" "$(cat "$work/result")"
    if [[ $label == wine* ]]; then
        echo "               Wine's PulseAudio stream ran dry $(grep -c Underflow "$work/player.err") times"
    fi
    rm -f "$work/latencies"
    if [ -s "$work/pactl" ]; then
        printf '               server: queued %s ms, sink %s ms (medians of %s readings)\n' \
            "$(cut -d' ' -f1 "$work/pactl" | median_ms)" \
            "$(cut -d' ' -f2 "$work/pactl" | median_ms)" "$(wc -l <"$work/pactl")"
    fi
}

for load in quiet busy; do
    [ $load = busy ] && snd_hogs_start
    echo "--- $load"
    # <label>:<period frames>:<server buffer ms>
    for setting in ${AUDIO_SETTINGS:-"game:512:40" "before:1024:0"}; do
        IFS=: read -r label period ms <<<"$setting"
        SDL_AUDIODRIVER=pulseaudio measure "linux $label" "$player" --period "$period" --buffer-ms "$ms"
    done
    if [ -n "$wine_player" ]; then
        # The game's choice (DirectSound, 1024 frames), DirectSound with the Linux period, and
        # SDL's default Windows driver, which takes Wine's period whatever the game asks.
        # As the Wine tests run it: its sound threads at the priority Windows gives them
        # (tests/windows/sound_threads.sh); "plain" leaves them at the process's.
        threads=$root/tests/windows/sound_threads.sh
        (unset SDL_AUDIODRIVER && measure "wine game" "$threads" wine "$wine_player")
        (unset SDL_AUDIODRIVER && measure "wine ds 512" "$threads" wine "$wine_player" --period 512)
        SDL_AUDIODRIVER=wasapi measure "wine wasapi" "$threads" wine "$wine_player"
        (unset SDL_AUDIODRIVER && measure "wine plain" wine "$wine_player")
    fi
    snd_hogs_stop
done
