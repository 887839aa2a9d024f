#!/usr/bin/env bash
# Measures the game's performance next to bare SDL programs and prints
# Markdown tables (also written to build-bench/bench-results.md):
#   frame cost (offscreen, OpenGL and software renderers), game logic alone,
#   start-up and peak memory (offscreen and in Xvfb), idle CPU in Xvfb on the
#   Title, Play and HighScores screens, the audio mixer, and sound latency and gaps through
#   a real sound server, quiet and busy (bench/audio_latency.sh).
# Nothing here passes or fails on a time; the figures are for reading.
#
#   bash bench/run.sh                  everything (about ten minutes on two cores)
#   bash bench/run.sh --quick          fewer start-up runs, one 5 s idle sample each
#   bash bench/run.sh --only SECTION   one of frames, logic, startup, idle, mixer, audio, scale
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
startRuns=15
idleSeconds=10
idleRounds=2
only=""
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) startRuns=5; idleSeconds=5; idleRounds=1 ;;
        --only) only=$2; shift ;;
        *) echo "usage: bash bench/run.sh [--quick] [--only SECTION]" >&2; exit 2 ;;
    esac
    shift
done
wanted() { [ -z "$only" ] || [ "$only" = "$1" ]; }

"$root/scripts/setup.sh"
cmake -S "$root" --preset bench >/dev/null  # build-bench/, Release
cmake --build "$build" -j"$(nproc)" --target tavrimo tav_bench tav_bench_bare tav_bench_start_game \
    tav_bench_audio tav_bench_audio_play >/dev/null

export SDL_AUDIODRIVER=dummy  # an audio thread as with a real device, on any machine
bench="$build/tav_bench"
bare="$build/tav_bench_bare"
results="$build/bench-results.md"
shots="$build/bench-shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-bench.XXXXXX")
xvfb_pid=""
child_pid=""

cleanup() {
    if [ -n "$child_pid" ] && kill -0 "$child_pid" 2>/dev/null; then kill -9 "$child_pid"; fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# --- A private X server -------------------------------------------------------------

# start_xvfb [screen size]: 1280x1024 unless given, on the first free display, which Xvfb
# picks and tells (two runs that each looked for a free display could both take the same one).
start_xvfb() {
    local fifo="$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$fifo" ] && break; sleep 0.1; done
    [ -s "$fifo" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$fifo")"
}

# --- Idle cost ----------------------------------------------------------------------

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # user + system, all threads
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
now() { date +%s.%N; }

# Starts a program, lets it settle, then samples its CPU time (and the X
# server's) over idleSeconds of wall-clock time. Prints "CPU XCPU PEAK_MB".
#   idle_sample <screenshot name> <navigation function> <program> [args...]
idle_sample() {
    local shot=$1 navigate=$2
    shift 2
    "$@" >/dev/null 2>&1 &
    child_pid=$!
    local window
    window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tavrimo$' | head -n1)
    "$navigate" "$window"
    sleep 2
    local t0 c0 x0 t1 c1 x1 peak
    t0=$(now); c0=$(ticks "$child_pid"); x0=$(ticks "$xvfb_pid")
    sleep "$idleSeconds"
    t1=$(now); c1=$(ticks "$child_pid"); x1=$(ticks "$xvfb_pid")
    peak=$(peak_kb "$child_pid")
    mkdir -p "$shots"
    timeout 10 import -window "$window" "$shots/$shot.png" 2>/dev/null || true
    kill -TERM "$child_pid"
    wait "$child_pid" 2>/dev/null || true
    child_pid=""
    awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        -v p="$peak" 'BEGIN { w = t1 - t0
            printf "%.4f %.4f %.1f\n", c / hz / w, x / hz / w, p / 1024 }'
}

# The game on one screen and the bare loop drawing what that screen draws,
# taken in turns idleRounds times; prints one table row of the means.
#   idle_row <label> <navigation function> <bare loop's draws>
idle_row() {
    local label=$1 navigate=$2 draws=$3 round samples=""
    local name
    name=$(echo "$label" | tr -c 'A-Za-z0-9\n' '_')
    for round in $(seq "$idleRounds"); do
        samples+="game $(idle_sample "game_$name" "$navigate" "$work/game/tavrimo")"$'\n'
        # shellcheck disable=SC2086
        samples+="bare $(idle_sample "bare_$name" stay "$bare" idle --audio $draws)"$'\n'
    done
    awk -v l="$label" -v d="$draws" '
        $1 == "game" { gc += $2; gx += $3; gp = $4 > gp ? $4 : gp; gn++ }
        $1 == "bare" { bc += $2; bx += $3; bp = $4 > bp ? $4 : bp; bn++ }
        END { printf "| %s | %s | %.3f | %.3f | **%.2f** | %.3f | %.3f | %.1f | %.1f |\n",
                     l, d, gc / gn, bc / bn, (gc / gn) / (bc / bn), gx / gn, bx / bn, gp, bp }' \
        <<<"$samples"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.5; }
stay() { :; }
to_play() { click "$1" 448 720; click "$1" 448 192; }         # Title OK, Menu: play
to_high_scores() { click "$1" 448 720; click "$1" 448 499; }  # Title OK, Menu: high scores

idle_section() {
    mkdir -p "$work/game"
    cp "$build/tavrimo" "$work/game/"
    cp -r "$build/Data" "$work/game/Data"
    rm -f "$work/game/Data/H.score" "$work/game/Data/OPT"
    echo
    echo "Idle cost in Xvfb: CPU seconds per wall-clock second (all threads), over"
    echo "${idleSeconds} s after 2 s to settle, mean of ${idleRounds} turns each; the bare"
    echo "loop (with an audio device, as the game has) draws what the screen draws;"
    echo "peak memory is VmHWM"
    echo
    echo "| screen | bare loop's draws | game CPU s/s | bare CPU s/s | game ÷ bare" \
        "| Xvfb CPU s/s, game | Xvfb CPU s/s, bare | game peak MB | bare peak MB |"
    echo "|---|---|---|---|---|---|---|---|---|"
    idle_row "Title (demonstration running)" stay "$("$bench" counts title)"
    idle_row "Play (level 1)" to_play "$("$bench" counts play-start)"
    idle_row "HighScores" to_high_scores "$("$bench" counts high-scores)"
    local empty
    empty=$(idle_sample bare_clear_present stay "$bare" idle)
    echo
    echo "A bare loop that only clears and presents, without audio: CPU, Xvfb CPU, peak MB = $empty"
}

# --- Everything ----------------------------------------------------------------------

# Everything runs in this shell (so the EXIT trap can end the X server), its
# output copied to the results file.
exec 3>&1 > >(tee "$results")
tee_pid=$!
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores," \
    "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
    "$(uname -sr), SDL $(pkg-config --modversion sdl2), Release build."
echo "Command: bash bench/run.sh${only:+ --only $only}"
if wanted frames; then
    SDL_VIDEODRIVER=offscreen "$bench" frames
    SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "$bench" frames
    echo
    echo "The software renderer again, with every second tile quad of the bare loop half"
    echo "transparent, as a piece's colour over its tile is (TAV_BENCH_OVERLAYS=1):"
    TAV_BENCH_OVERLAYS=1 SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software \
        "$bench" frames play-full explosion
fi
if wanted logic; then "$bench" logic; fi
if wanted startup; then
    echo
    echo "### Start-up, offscreen video driver"
    SDL_VIDEODRIVER=offscreen "$bench" startup "$startRuns"
fi
if wanted scale; then
    # A screen with room for the window at 200 %, through X11: the offscreen driver's one
    # display (1024 x 768) would fit the window back to 100 %.
    start_xvfb 2000x1700
    for scale in 1 2; do
        echo
        echo "### At ${scale}00 % (TAVRIMO_SCALE=$scale), X11 in Xvfb: the worst scenarios"
        TAVRIMO_SCALE=$scale SDL_VIDEODRIVER=x11 "$bench" frames play-full explosion
        echo
        echo "Start-up at ${scale}00 %:"
        TAVRIMO_SCALE=$scale SDL_VIDEODRIVER=x11 "$bench" startup "$startRuns"
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
fi
if wanted startup || wanted idle; then start_xvfb; fi
if wanted startup; then
    echo
    echo "### Start-up, X11 in Xvfb"
    SDL_VIDEODRIVER=x11 "$bench" startup "$startRuns"
fi
if wanted idle; then idle_section; fi
if wanted mixer; then "$bench" mixer; fi
if wanted audio; then
    echo
    echo "### Sound: from the frame that starts it to the sink (upper bound), and gaps in 20 s"
    (unset SDL_AUDIODRIVER && bash "$root/bench/audio_latency.sh" "$build")
fi
exec 1>&3 3>&-
wait "$tee_pid"
echo
echo "Written to $results; screenshots of the idle runs in $shots"
