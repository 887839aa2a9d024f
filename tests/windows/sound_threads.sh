#!/usr/bin/env bash
# Runs a command (wine and a program) and gives the sound threads of its process what Windows
# gives them: Wine's PulseAudio timer and main loop, Wine's DirectSound mixer and SDL's audio
# thread, found by the names Wine and SDL give them, and the prefix's wineserver, through
# which every wait and event of those threads passes (on Windows that is the kernel's work,
# done ahead of any program). They go into the real-time class at priority 5, as a desktop's
# sound server runs its own (tests/window/sound_server.sh); where that is not allowed, 11
# steps above the caller's priority.
#
#   sound_threads.sh wine <program> [arguments...]
#
# Why: Windows runs these threads ahead of ordinary ones (SDL and Wine's sound code ask for
# THREAD_PRIORITY_TIME_CRITICAL, and the system's audio engine runs in the multimedia class
# scheduler's real-time range), but Wine 8 leaves every thread at the process's own Linux
# priority. Wine's PulseAudio driver keeps its own clock: a timer thread that hands the
# server one 20 ms period a turn and sleeps at least half a period. When its turns come late
# (behind other programs' work, even at a raised nice level) the server runs dry; Wine then
# pads the stream with silence and never takes that delay back, and once the delay passes
# what its own buffer holds, it throws away pieces of the sound to make room. Only Wine needs
# this: on Windows the same threads get it from the system. Without the right to raise a
# priority (not root, no CAP_SYS_NICE) the threads keep the process's own. The command's exit
# status is this script's.
raise() {  # raise <pid or tid>
    chrt -r -p 5 "$1" >/dev/null 2>&1 || renice -n "$nice" -p "$1" >/dev/null 2>&1
}
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
(
    nice=$(($(ps -o ni= -p "$child") - 11))
    raised=" "
    # The prefix's wineserver (it runs in a folder named after the prefix's device and inode).
    server=server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
    while kill -0 "$child" 2>/dev/null; do
        for pid in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
            [[ $raised == *" $pid "* ]] && continue
            [[ $(readlink "/proc/$pid/cwd") == */"$server" ]] || continue
            raise "$pid"
            raised+="$pid "
        done
        for task in /proc/"$child"/task/*; do
            tid=${task##*/}
            [[ $raised == *" $tid "* ]] && continue
            case $(cat "$task/comm" 2>/dev/null) in
                winepulse_* | wine_dsound_mix* | SDLAudioP*)
                    raise "$tid"
                    raised+="$tid "
                    ;;
            esac
        done
        sleep 0.05
    done
) &
watcher=$!
while :; do
    wait "$child"
    status=$?
    kill -0 "$child" 2>/dev/null || break
done
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
exit "$status"
