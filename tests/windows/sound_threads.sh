#!/usr/bin/env bash
# Runs a command (wine and a program) and gives the sound threads of its process the priority
# of a desktop's sound server (11 steps above the caller's, as tests/window/sound_server.sh
# runs the server and the recorder): Wine's PulseAudio timer and main loop, Wine's DirectSound
# mixer and SDL's audio thread, found by the names Wine and SDL give them; and the prefix's
# wineserver, through which every wait and event of those threads passes (on Windows that is
# the kernel's work, done ahead of any program).
#
#   sound_threads.sh wine <program> [arguments...]
#
# Why: Windows runs these threads ahead of ordinary ones (SDL and Wine's sound code ask for
# THREAD_PRIORITY_TIME_CRITICAL, and the system's audio engine has its own multimedia class),
# but Wine 8 leaves every thread at the process's own Linux priority. Wine's PulseAudio stream
# then holds only 10 to 15 ms at the server, refilled by its timer thread every 10 ms, and runs
# dry whenever that thread waits longer behind other programs' work. Only Wine needs this: on
# Windows the same threads get it from the system. Without the right to raise a priority (not
# root, no CAP_SYS_NICE) the threads keep the process's own. The command's exit status is
# this script's.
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
            renice -n "$nice" -p "$pid" >/dev/null 2>&1
            raised+="$pid "
        done
        for task in /proc/"$child"/task/*; do
            tid=${task##*/}
            [[ $raised == *" $tid "* ]] && continue
            case $(cat "$task/comm" 2>/dev/null) in
                winepulse_* | wine_dsound_mix* | SDLAudioP*)
                    renice -n "$nice" -p "$tid" >/dev/null 2>&1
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
