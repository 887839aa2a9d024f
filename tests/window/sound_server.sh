# A private PulseAudio server with a null sink "tavsink", for hearing the game: private
# folders, no autospawn, no D-Bus. Sourced by sound_server_test.sh and bench/audio_latency.sh.
#
#   source sound_server.sh; snd_start <rate> <channels> <log file>   (exports PULSE_SERVER etc.)
#   ... ; snd_cleanup                                                 (also call it from a trap)
#
# Each run's server lives in a folder of its own, $TMPDIR/tavrimo-sound.XXXXXX, which records
# the script that owns it (run_owner.sh). A folder whose owner has provably ended is what a
# cut-short run left: its server is stopped (by the pid in the folder, when that process is a
# pulseaudio of that folder) and the folder removed. A live run's folder, and one that cannot
# be told, are left alone.

source "$(dirname "${BASH_SOURCE[0]}")/run_owner.sh"
SND_PARENT="${TMPDIR:-/tmp}"
SND_DIR=""
SND_PID=""
SND_HOGS=()

# snd_hogs_start / snd_hogs_stop: one process for each core (TW_SOUND_HOGS of them when set)
# that keeps every core busy at the caller's own priority, as a player's other programs may.
snd_hogs_start() {
    local i
    for ((i = 0; i < ${TW_SOUND_HOGS:-$(nproc)}; i++)); do
        sha256sum /dev/zero >/dev/null &
        SND_HOGS+=($!)
    done
}
snd_hogs_stop() {
    [ ${#SND_HOGS[@]} -gt 0 ] || return 0
    kill "${SND_HOGS[@]}" 2>/dev/null
    wait "${SND_HOGS[@]}" 2>/dev/null
    SND_HOGS=()
}

# snd_raised <command...>: runs a command as the server runs its sink's thread (the real-time
# class, priority 5), or 11 steps above the caller's priority where that is not allowed.
snd_raised() {
    if chrt -r 5 true 2>/dev/null; then
        chrt -r 5 "$@"
    else
        nice -n -11 "$@"
    fi
}

snd_remove_stale() {
    local stale server
    for stale in "$SND_PARENT"/tavrimo-sound.*; do
        [ -d "$stale" ] && owner_gone "$stale" || continue
        server=$(head -n1 "$stale/runtime/pid" 2>/dev/null || true)
        if [ -n "$server" ] && tr '\0' ' ' <"/proc/$server/cmdline" 2>/dev/null |
            grep -q "pulseaudio.*$stale/runtime/native"; then
            echo "stopping the sound server $server left by a cut-short run" >&2
            kill "$server" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$server" 2>/dev/null
        fi
        rm -rf "$stale"
    done
}

snd_cleanup() {
    snd_hogs_stop
    if [ -n "$SND_PID" ]; then
        kill "$SND_PID" 2>/dev/null
        local i
        for i in $(seq 50); do kill -0 "$SND_PID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$SND_PID" 2>/dev/null
        wait "$SND_PID" 2>/dev/null
        SND_PID=""
    fi
    [ -n "$SND_DIR" ] && rm -rf "$SND_DIR"
    SND_DIR=""
}

# snd_start <rate> <channels> <log>: the server, up and answering; status 1 (its log
# printed) when it does not start. It runs as a desktop's sound server does (Debian's
# daemon.conf: high-priority with nice-level -11, and realtime-scheduling with
# realtime-priority 5, its default): the thread that feeds the sink in the real-time class,
# ahead of every ordinary program, and the rest 11 steps above the caller's priority. It sets
# both itself (at start it puts back the priority it was started with, so `nice` alone left
# it among the busy processes, where its stream to the sink ran dry now and then). Without
# the right to raise them, it runs as it is.
snd_start() {
    local rate=$1 channels=$2 log=$3
    snd_remove_stale
    SND_DIR=$(mktemp -d "$SND_PARENT/tavrimo-sound.XXXXXX")
    owner_mark "$SND_DIR"
    mkdir -p "$SND_DIR/runtime" "$SND_DIR/home/.config"
    chmod 700 "$SND_DIR/runtime"
    # Server, game and recorder all see only the private folders.
    export HOME="$SND_DIR/home" XDG_CONFIG_HOME="$SND_DIR/home/.config"
    export XDG_RUNTIME_DIR="$SND_DIR/runtime" PULSE_RUNTIME_PATH="$SND_DIR/runtime"
    export PULSE_STATE_PATH="$SND_DIR/home/state"
    export PULSE_SERVER="unix:$SND_DIR/runtime/native"
    printf 'autospawn = no\n' >"$SND_DIR/client.conf"
    export PULSE_CLIENTCONFIG="$SND_DIR/client.conf"
    export DBUS_SESSION_BUS_ADDRESS="disabled:"
    # As root, pulseaudio warns that it is meant for --system but runs as asked.
    env -u DISPLAY pulseaudio -n --daemonize=no --exit-idle-time=-1 --realtime=yes \
        --high-priority=yes --use-pid-file=yes --log-target=stderr \
        -L "module-null-sink sink_name=tavsink rate=$rate channels=$channels format=s16le" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$SND_DIR/runtime/native" \
        2>"$log" &
    SND_PID=$!
    for _ in $(seq 50); do
        timeout 5 pactl info >/dev/null 2>&1 && break
        kill -0 "$SND_PID" 2>/dev/null || break
        sleep 0.1
    done
    if ! timeout 5 pactl info >/dev/null 2>&1; then
        sed 's/^/    pulseaudio: /' "$log" >&2
        return 1
    fi
    # Its main thread, which takes every client's sound and timing requests and hands them to
    # the sink's thread, joins that thread in the real-time class: the test hears the game's
    # stream, and the server must not be what runs dry on a busy machine.
    chrt -a -r -p 5 "$SND_PID" >/dev/null 2>&1 || true
}
